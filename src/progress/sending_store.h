#pragma once
// The sending drill's sessions in the student's store: what was to be sent,
// what was keyed, and per symbol whether it came out right and how its
// elements and gaps were timed, in dits. Kept apart from the receiving
// statistics (see store.cpp).

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "progress/store.h"

namespace progress {

// A symbol's timing in dits: the mean of its kind and the spread (standard
// deviation) about it; none where it has no such element.
struct TimingFigure {
  std::optional<double> mean;
  std::optional<double> spread;
};

struct SentSymbol {
  int position = 0;   // in the intended text, every character counted
  char intended = 0;  // the symbol character, '+' for [AR]
  std::string keyed;  // what was decoded in its place; empty for nothing
  bool right = false;
  std::optional<double> ditMs;  // the dit tracked where it was keyed
  TimingFigure dit;
  TimingFigure dah;
  TimingFigure gap;               // between its elements
  std::optional<double> charGap;  // to the next character's start, in dits
};

struct SendingSession {
  std::string started;  // "YYYY-MM-DD HH:MM:SS"
  int wpm = 0;          // the speed asked for
  std::optional<double> keyedWpm;
  std::string source;  // the key it was keyed on
  std::string intended;
  std::string keyed;
  std::string ended;  // "done", "stopped" or "key lost"
  std::vector<SentSymbol> symbols;
};

// Keeps the session in one transaction, making the file if need be; its id,
// or none with why in `problem`.
std::optional<std::int64_t> KeepSendingSession(Store& store, const SendingSession& session,
                                               std::string& problem);

// Per symbol over the sessions read: how often keyed and right, and the
// mean of each timing figure over the positions that had it.
struct SendingSymbolSummary {
  char symbol = 0;
  int sent = 0;
  int right = 0;
  // The most frequent wrong keying, the latest of equals; empty for none.
  std::string keyedAs;
  std::optional<double> dit;
  std::optional<double> dah;
  std::optional<double> gap;
  std::optional<double> charGap;
  std::optional<double> spread;  // the mean of its element spreads
};

struct SendingSessionSummary {
  std::int64_t id = 0;
  std::string started;
  int wpm = 0;
  std::optional<double> keyedWpm;
  std::string source;
  std::string ended;
  int sent = 0;
  int right = 0;
};

struct SendingStatistics {
  std::vector<SendingSessionSummary> sessions;  // oldest first
  std::vector<SendingSymbolSummary> symbols;    // letters, figures, then the rest
};

// The sessions from `since` ("YYYY-MM-DD", empty for all) on; false (with
// the connection's message) when the file could not be read.
bool ReadSendingStatistics(sqlite3* db, const std::string& since, SendingStatistics& out);

}  // namespace progress
