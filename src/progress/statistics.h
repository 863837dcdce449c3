#pragma once
// What the store holds, gathered for the stats command: per session, per
// symbol, the confusions and the days.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace progress {

struct Filter {
  std::string since;                     // "YYYY-MM-DD": sessions from that day on; empty for all
  std::string mode;                      // a session mode's name; empty for all
  std::optional<std::string> candidate;  // a test's candidate, in any case
};

struct SessionSummary {
  std::int64_t id = 0;
  std::string started;  // "YYYY-MM-DD HH:MM:SS"
  std::string mode;
  int wpm = 0;
  std::string candidate;
  int sent = 0;
  int correct = 0;
};

struct SymbolSummary {
  char symbol = 0;  // the symbol character
  int sent = 0;     // positions recorded
  int correct = 0;  // right at the first try
  // The most frequent wrong first answer (symbols), the latest of equals;
  // empty when there was none.
  std::string confusedWith;
  std::optional<int> medianResponseMs;
};

struct Confusion {
  char sent = 0;
  std::string answer;
  int count = 0;
};

struct DaySummary {
  std::string day;  // "YYYY-MM-DD"
  int sent = 0;
  int correct = 0;
};

struct Statistics {
  std::vector<SessionSummary> sessions;  // oldest first
  std::vector<SymbolSummary> symbols;    // letters, figures, then the rest
  std::vector<Confusion> confusions;     // most frequent first
  std::vector<DaySummary> days;          // oldest first
};

// The statistics of the sessions the filter lets through; false (with the
// connection's message) when the file could not be read.
bool ReadStatistics(sqlite3* db, const Filter& filter, Statistics& out);

// The order symbols are listed in: letters, then figures, then the rest by
// their code.
int SymbolRank(char c);

// Median of whole milliseconds, the mean of the middle two rounded half up
// for an even count; none for no values. Reorders the values.
std::optional<int> Median(std::vector<int>& values);

}  // namespace progress
