/*
 * Keeps each finished ladder run as one row of ladder_scores, inserted in its own transaction, and
 * reads back the highest-scoring rows.
 */
#include "progress/ladder_scores.h"

#include "progress/sqlite.h"

namespace progress {

std::optional<std::int64_t> KeepLadderRun(Store& store, const LadderRun& run, std::string& problem) {
  if (!store.Open(true)) {
    problem = store.Problem();
    return std::nullopt;
  }
  sqlite3* db = store.Connection();
  int code = Exec(db, "BEGIN IMMEDIATE");
  if (code == SQLITE_OK) {
    Statement add(db,
                  "INSERT INTO ladder_scores(finished, score, top_cpm, calls, right) VALUES(?, ?, ?, ?, ?)");
    add.Bind(1, run.finished).Bind(2, std::int64_t{run.score}).Bind(3, std::int64_t{run.topCpm});
    add.Bind(4, std::int64_t{run.calls}).Bind(5, std::int64_t{run.right});
    code = !add.Ok() ? add.PrepareCode() : add.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  // Read straight after the insert and before COMMIT; it is returned only when both the insert and
  // the commit succeeded.
  const std::int64_t id = sqlite3_last_insert_rowid(db);
  if (code == SQLITE_OK) code = Exec(db, "COMMIT");
  if (code == SQLITE_OK) return id;
  // The message is built before ROLLBACK, so sqlite3_errmsg still holds the error of the step that
  // failed.
  problem = "cannot keep the ladder's score in " + store.Path().string() + ": " + sqlite3_errmsg(db);
  Exec(db, "ROLLBACK");
  return std::nullopt;
}

bool ReadBestLadderRuns(sqlite3* db, int limit, std::vector<LadderRun>& out) {
  Statement best(db,
                 "SELECT id, finished, score, top_cpm, calls, right FROM ladder_scores"
                 " ORDER BY score DESC, id LIMIT ?");
  // The limit caps the rows: 10 gives at most ten runs, appended to out without clearing it.
  best.Bind(1, std::int64_t{limit});
  int code = SQLITE_OK;
  while ((code = best.Step()) == SQLITE_ROW) {
    out.push_back({best.Int(0), best.Text(1), static_cast<int>(best.Int(2)), static_cast<int>(best.Int(3)),
                   static_cast<int>(best.Int(4)), static_cast<int>(best.Int(5))});
  }
  return code == SQLITE_DONE;
}

}  // namespace progress
