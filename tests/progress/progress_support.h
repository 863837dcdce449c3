#pragma once
// Stores in a temporary folder, and sessions to put in them.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/progress_log.h"
#include "support/scratch_folder.h"

namespace progress_tests {

using TempFolder = support::ScratchFolder;

struct Judged {
  char sent;
  std::string answer;
  std::optional<int> ms;
};

// A session whose symbols are right at the first try when answered with
// what was sent.
inline core::PracticeSession Session(const std::string& started, const std::string& mode,
                                     const std::vector<Judged>& judged, const std::string& candidate = {}) {
  core::PracticeSession session{started, mode, 20, candidate, {}};
  int position = 0;
  for (const Judged& j : judged) {
    session.symbols.push_back({position++, j.sent, j.answer, j.answer == std::string(1, j.sent), j.ms});
  }
  return session;
}

// One value a query gives, straight from the file.
inline long long QueryNumber(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  long long value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

}  // namespace progress_tests
