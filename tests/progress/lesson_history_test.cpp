/*
 * Checks ReadLessonHistory, which sums koch_sessions per lesson into the given vector. It reports
 * whether the table was missing, read, or laid out with columns it cannot use. Each case runs on
 * its own in-memory database.
 */
#include "progress/lesson_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using progress::LessonHistory;

TEST(LessonHistory, ReadsLessonByLessonAndTellsAMissingOrStrangeTableApart) {
  struct Case {
    std::string name;
    std::string sql;
    LessonHistory state;
    std::vector<progress::LessonSummary> lessons;
  };
  // Lesson 1's two rows, 100 with 80 right and 120 with 114, sum to 220 and 194 over two sessions,
  // keeping the later start. Rows inserted out of order come back by lesson, and columns without
  // types still read.
  const std::vector<Case> cases{
      {"no table", "", LessonHistory::kNotKept, {}},
      {"empty", "CREATE TABLE koch_sessions(id, started, lesson, symbols, right);", LessonHistory::kRead, {}},
      {"two lessons",
       "CREATE TABLE koch_sessions(id INTEGER PRIMARY KEY, started, lesson, symbols, right);"
       "INSERT INTO koch_sessions(started, lesson, symbols, right) VALUES"
       " ('2026-12-03 08:00:00', 2, 50, 40), ('2026-12-01 08:00:00', 1, 100, 80),"
       " ('2026-12-02 08:00:00', 1, 120, 114);",
       LessonHistory::kRead,
       {{1, 2, 220, 194, "2026-12-02 08:00:00"}, {2, 1, 50, 40, "2026-12-03 08:00:00"}}},
      {"other columns", "CREATE TABLE koch_sessions(id, day, level);", LessonHistory::kFailed, {}},
  };
  for (const Case& c : cases) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << c.name;
    std::vector<progress::LessonSummary> lessons;
    EXPECT_EQ(progress::ReadLessonHistory(db, lessons), c.state) << c.name;
    EXPECT_EQ(lessons, c.lessons) << c.name;
    sqlite3_close(db);
  }
}

}  // namespace
