/*
 * Checks the ladder score store in two ways. First, a file laid out at schema version 2 is written
 * with raw SQL, and keeping a ladder run through Store must bring it up to the current schema
 * without losing its copied symbols. Second, best runs must read back highest score first, equal
 * scores in the order they were kept, cut to the count asked for.
 */
#include "progress/ladder_scores.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "progress/progress_support.h"
#include "progress/statistics.h"

namespace {

using progress::LadderRun;
using progress::Store;
using progress_tests::QueryNumber;
using progress_tests::TempFolder;

// A file as version 2 left it: sessions, symbols and their indexes, no
// ladder.
constexpr const char* kVersionTwoFile =
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, started TEXT NOT NULL, mode TEXT NOT NULL,"
    " wpm INTEGER NOT NULL, candidate TEXT);"
    "CREATE TABLE symbols(id INTEGER PRIMARY KEY, session INTEGER NOT NULL REFERENCES sessions(id),"
    " position INTEGER NOT NULL, sent TEXT NOT NULL, answer TEXT, right INTEGER NOT NULL, response_ms "
    "INTEGER);"
    "CREATE INDEX symbols_by_session ON symbols(session);"
    "CREATE INDEX sessions_by_started ON sessions(started);"
    "INSERT INTO sessions VALUES(1, '2026-12-01 08:00:00', 'random-groups', 20, NULL);"
    "INSERT INTO symbols VALUES(1, 1, 0, 'R', 'U', 0, 640);"
    "PRAGMA user_version = 2; PRAGMA application_id = 1297371219;";

// Runs a whole script of several statements in one sqlite3_exec on its own connection, and closes
// that connection before asserting so the file is free for Store to open next.
void Execute(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK);
}

TEST(LadderScores, AVersionTwoFileGainsTheLadderAndKeepsItsSymbols) {
  TempFolder folder;
  const auto file = folder.Path() / "progress.sqlite";
  Execute(file, kVersionTwoFile);
  {
    // Kept in its own scope so the store is closed before the file is queried directly below.
    Store store(folder.Path());
    std::string problem;
    ASSERT_TRUE(KeepLadderRun(store, {0, "2026-12-12 10:00:00", 420, 140, 50, 31}, problem)) << problem;
  }
  // Up to date, whatever steps come after the ladder's.
  EXPECT_EQ(QueryNumber(file, "PRAGMA user_version"), progress::SchemaVersion());
  EXPECT_GE(progress::SchemaVersion(), 3);
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM ladder_scores"), 1);
  Store reopened(folder.Path());
  ASSERT_TRUE(reopened.Open(false));
  progress::Statistics stats;
  ASSERT_TRUE(progress::ReadStatistics(reopened.Connection(), {}, stats));
  ASSERT_EQ(stats.symbols.size(), 1U);
  EXPECT_EQ(stats.symbols[0].confusedWith, "U");
  EXPECT_EQ(stats.symbols[0].medianResponseMs, 640);
}

// Five runs, one a day, score 300, 500, 300, 100 and 700. Asking for four gives 700, 500, then the
// first 300 before the later 300, and the 100 is left out. Every run is passed with 0 in its first
// field, yet the ids read back grow in the order the runs were kept.
TEST(LadderScores, BestRunsComeHighestFirstTheEarlierOfEqualsFirstAndNoMoreThanAsked) {
  TempFolder folder;
  Store store(folder.Path());
  const std::vector<int> scores{300, 500, 300, 100, 700};
  std::string problem;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const std::string when = "2026-12-0" + std::to_string(i + 1) + " 09:00:00";
    ASSERT_TRUE(KeepLadderRun(store, {0, when, scores[i], 120, 50, 20}, problem)) << problem;
  }
  std::vector<LadderRun> best;
  ASSERT_TRUE(ReadBestLadderRuns(store.Connection(), 4, best));
  ASSERT_EQ(best.size(), 4U);
  EXPECT_EQ(best[0].score, 700);
  EXPECT_EQ(best[1].score, 500);
  EXPECT_EQ(best[2].finished, "2026-12-01 09:00:00");
  EXPECT_EQ(best[3].finished, "2026-12-03 09:00:00");
  EXPECT_LT(best[2].id, best[3].id);
}

}  // namespace
