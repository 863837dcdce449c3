/*
 * Summarises the Koch sessions lesson by lesson, after checking sqlite_master that the
 * koch_sessions table exists, so a store without it gives kNotKept rather than kFailed.
 */
#include "progress/lesson_history.h"

#include "progress/sqlite.h"

namespace progress {

LessonHistory ReadLessonHistory(sqlite3* db, std::vector<LessonSummary>& out) {
  {
    Statement table(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'koch_sessions'");
    if (table.Step() != SQLITE_ROW) return LessonHistory::kFailed;
    if (table.Int(0) == 0) return LessonHistory::kNotKept;
  }
  // max(started) is the latest start because the YYYY-MM-DD HH:MM:SS text sorts in time order;
  // rows are appended to out, which is not cleared.
  Statement lessons(db,
                    "SELECT lesson, count(*), sum(symbols), sum(right), max(started) FROM koch_sessions"
                    " GROUP BY lesson ORDER BY lesson");
  int code = SQLITE_OK;
  while ((code = lessons.Step()) == SQLITE_ROW) {
    out.push_back({static_cast<int>(lessons.Int(0)), static_cast<int>(lessons.Int(1)),
                   static_cast<int>(lessons.Int(2)), static_cast<int>(lessons.Int(3)), lessons.Text(4)});
  }
  return code == SQLITE_DONE ? LessonHistory::kRead : LessonHistory::kFailed;
}

}  // namespace progress
