#pragma once
// The callsign ladder's finished runs, kept in the student's store; the
// best-scores table is read back from them.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "progress/store.h"

namespace progress {

struct LadderRun {
  std::int64_t id = 0;   // set when read back: the order the runs were kept in
  std::string finished;  // local time, "YYYY-MM-DD HH:MM:SS"
  int score = 0;
  int topCpm = 0;  // the fastest call copied right; 0 when none was
  int calls = 0;
  int right = 0;
  bool operator==(const LadderRun&) const = default;
};

// Keeps a run, opening (or making) the file first, and gives the id it was
// kept under; none, with why in `problem`, when it could not be kept.
std::optional<std::int64_t> KeepLadderRun(Store& store, const LadderRun& run, std::string& problem);

// The best `limit` runs, highest score first and the earlier of equal
// scores before the later; false (with the connection's message) when the
// file could not be read.
bool ReadBestLadderRuns(sqlite3* db, int limit, std::vector<LadderRun>& out);

}  // namespace progress
