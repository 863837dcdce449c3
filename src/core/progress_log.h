#pragma once
// Where the outcomes of a judged pass are kept for the student's statistics.
// The services hand over what they judged; the store behind this interface
// (a database in the working folder, or a test's own) is the program's
// choice, so nothing below the command line knows how it is kept.

#include <optional>
#include <string>
#include <vector>

namespace core {

// One position of a judged text, counted once however often it was resent.
struct JudgedSymbol {
  int position = 0;         // in the text sent, from 0
  char sent = 0;            // a symbol character ('+' for [AR])
  std::string answer;       // the first answer's symbols; empty when none was given
  bool rightFirst = false;  // that answer was right and came before any repeat
  // From the end of the character's last element to the answer's first key,
  // where the student answers one symbol at a time.
  std::optional<int> responseMs;
};

// One pass, group check or test, with what it judged.
struct PracticeSession {
  std::string started;    // local time, "YYYY-MM-DD HH:MM:SS"
  std::string mode;       // the service's name, as the stats command filters it
  int wpm = 0;            // the speed it was sent at
  std::string candidate;  // the candidate of a test; empty otherwise
  std::vector<JudgedSymbol> symbols;
};

struct RecordResult {
  bool recorded = false;
  // When set, something the student should be told, short enough for the
  // message row: why the session was not kept yet, a long wait for another
  // trainer, or a damaged file set aside.
  std::string note;
};

class ProgressLog {
 public:
  virtual ~ProgressLog() = default;
  // Keeps the session, together with any an earlier failure held back.
  virtual RecordResult Record(const PracticeSession& session) = 0;
};

}  // namespace core
