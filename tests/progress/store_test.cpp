/*
 * Exercises progress::Store against real SQLite files in a temporary folder. Each test sets up a
 * file state: none, an older schema, foreign or damaged bytes, a newer version, an unwritable
 * folder, a full disk or a held write lock. It then records a practice session through
 * Store::Record and checks the RecordResult, the store's Problem, Notices and HeldBack. It also
 * checks the file itself through separate connections made by QueryNumber or Execute. Raw byte
 * helpers let tests build damaged files and compare them before and after. FixedStamp and
 * OtherTrainer with an injected wait function make set-aside names and lock timing deterministic
 * without real sleeps.
 */
#include "progress/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "progress/progress_support.h"
#include "progress/sqlite.h"
#include "progress/statistics.h"

namespace {

namespace fs = std::filesystem;
using progress::Store;
using progress_tests::Judged;
using progress_tests::QueryNumber;
using progress_tests::Session;
using progress_tests::TempFolder;

// Reads the whole file as binary bytes; a file that cannot be opened gives an empty string, not an
// error.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  // Replaces the file's contents with exactly these bytes; the temporary stream is flushed and
  // closed at the end of the statement.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Runs SQL on a file of its own, outside the store.
void Execute(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // An ASSERT here returns only from this helper, so the calling test keeps running after a
  // failure.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The error text is copied before sqlite3_free releases it, so the assertion below can still
  // print it.
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  // The connection is closed before the final assertion, because a failing ASSERT_EQ returns at
  // once and would leave it open.
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << message;
}

progress::StoreOptions FixedStamp() {
  progress::StoreOptions options;
  // Every set-aside file gets the suffix bad-20270101-120000, so tests can name the backup exactly
  // and can force two set-asides in the same second.
  options.stamp = [] { return std::string("20270101-120000"); };
  return options;
}

// Three symbols: A answered right in 300 ms, R confused with U in 700 ms, and + with no answer and
// no response time. That gives 3 sent, 1 correct and exactly one row with both answer and
// response_ms NULL.
const core::PracticeSession kSession = Session("2027-01-01 10:00:00", "random-groups",
                                               {{'A', "A", 300}, {'R', "U", 700}, {'+', "", std::nullopt}});

TEST(Store, MakesTheFileOnTheFirstSessionMarkedAndInWalMode) {
  TempFolder folder;
  Store store(folder.Path());
  EXPECT_FALSE(fs::exists(store.Path()));  // opened lazily
  // The first Record creates the file, so the checks that follow see the schema, both marks and
  // kSession's rows.
  const core::RecordResult result = store.Record(kSession);
  EXPECT_TRUE(result.recorded);
  EXPECT_EQ(result.note, "");
  const fs::path file = folder.Path() / "progress.sqlite";
  // A new file carries both marks: application_id equal to kApplicationId and user_version equal
  // to SchemaVersion().
  EXPECT_EQ(QueryNumber(file, "PRAGMA application_id"), progress::kApplicationId);
  EXPECT_EQ(QueryNumber(file, "PRAGMA user_version"), progress::SchemaVersion());
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM symbols"), 3);
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM symbols WHERE answer IS NULL AND response_ms IS NULL"),
            1);
  // journal_mode is read through the store's own connection rather than a fresh one.
  sqlite3* db = store.Connection();
  progress::Statement mode(db, "PRAGMA journal_mode");
  ASSERT_EQ(mode.Step(), SQLITE_ROW);
  EXPECT_EQ(mode.Text(0), "wal");
}

TEST(Store, StatisticsSurviveReopening) {
  TempFolder folder;
  {
    // The inner scope destroys the first store, so the second sees only what reached the file.
    Store first(folder.Path());
    ASSERT_TRUE(first.Record(kSession).recorded);
  }
  Store second(folder.Path());
  // The second store is opened directly rather than through Record, so nothing new is written
  // before the statistics are read.
  ASSERT_TRUE(second.Open(false));
  progress::Statistics stats;
  ASSERT_TRUE(progress::ReadStatistics(second.Connection(), {}, stats));
  ASSERT_EQ(stats.sessions.size(), 1u);
  EXPECT_EQ(stats.sessions[0].started, "2027-01-01 10:00:00");
  EXPECT_EQ(stats.sessions[0].sent, 3);
  EXPECT_EQ(stats.sessions[0].correct, 1);
  ASSERT_EQ(stats.symbols.size(), 3u);
  EXPECT_EQ(stats.symbols[1].symbol, 'R');
  EXPECT_EQ(stats.symbols[1].confusedWith, "U");
  // With a single 700 ms answer for R, the median response is 700.
  EXPECT_EQ(stats.symbols[1].medianResponseMs, 700);
}

// A file as the first version of the schema left it: no indexes.
constexpr const char* kVersionOneFile =
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, started TEXT NOT NULL, mode TEXT NOT NULL,"
    " wpm INTEGER NOT NULL, candidate TEXT);"
    "CREATE TABLE symbols(id INTEGER PRIMARY KEY, session INTEGER NOT NULL REFERENCES sessions(id),"
    " position INTEGER NOT NULL, sent TEXT NOT NULL, answer TEXT, right INTEGER NOT NULL, response_ms "
    "INTEGER);"
    "INSERT INTO sessions VALUES(1, '2026-11-30 08:00:00', 'test', 15, 'ANN');"
    "INSERT INTO symbols VALUES(1, 1, 0, 'K', 'K', 1, NULL), (2, 1, 1, 'M', 'N', 0, NULL);"
    "PRAGMA user_version = 1; PRAGMA application_id = 1297371219;";

TEST(Store, BringsAnOlderFileUpToDateKeepingWhatItHolds) {
  // Ties the literal mark written by kVersionOneFile to the constant, so the old file counts as
  // the trainer's and is upgraded instead of set aside.
  static_assert(progress::kApplicationId == 1297371219);
  TempFolder folder;
  const fs::path file = folder.Path() / "progress.sqlite";
  // The old-schema file is built with its own connection before the store exists.
  Execute(file, kVersionOneFile);
  Store store(folder.Path());
  ASSERT_TRUE(store.Record(kSession).recorded) << store.Problem();
  // No notice means the upgrade kept the file rather than setting it aside.
  EXPECT_TRUE(store.Notices().empty());
  EXPECT_EQ(QueryNumber(file, "PRAGMA user_version"), progress::SchemaVersion());
  // The statistics' two indexes and the sent symbols' one.
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 3);
  // send_sessions exists after the upgrade but is empty.
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM send_sessions"), 0);
  // One old session plus kSession gives 2; symbols are the 2 old ones (K and M, still in session
  // 1) plus kSession's 3, giving 5.
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM sessions"), 2);
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM symbols WHERE session = 1 AND sent IN ('K', 'M')"), 2);
  EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM symbols"), 5);
}

TEST(Store, TwoProcessesWritingAtOnceLoseNothing) {
  TempFolder folder;
  constexpr int kSessions = 40;
  constexpr int kSymbols = 25;
  std::vector<pid_t> children;
  for (const char mode : {'a', 'b'}) {
    // Each child is a separate process with its own Store and connection, so only SQLite's file
    // locking keeps the two writers apart.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Store store(folder.Path());
      int failures = 0;
      for (int s = 0; s < kSessions; ++s) {
        std::vector<Judged> judged(kSymbols, Judged{'E', "E", 100});
        if (!store.Record(Session("2027-01-02 10:00:00", std::string(1, mode), judged)).recorded) ++failures;
      }
      // _exit skips gtest teardown and static destructors in the child. The exit status is the
      // only result passed back: 0 only when every Record succeeded and nothing is held back.
      _exit(failures == 0 && store.HeldBack() == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Neither may take the other's half-made file for a damaged one.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << entry.path();
  const fs::path file = folder.Path() / "progress.sqlite";
  for (const char* mode : {"a", "b"}) {
    EXPECT_EQ(QueryNumber(file, std::string("SELECT count(*) FROM sessions WHERE mode = '") + mode + "'"),
              kSessions);
    EXPECT_EQ(
        QueryNumber(file, std::string("SELECT count(*) FROM symbols JOIN sessions ON sessions.id = session"
                                      " WHERE mode = '") +
                              mode + "'"),
        kSessions * kSymbols);
  }
  // Each of the 2 × 40 sessions must hold exactly 25 symbols at positions 0 to 24, so no session
  // lost or gained symbols under contention.
  EXPECT_EQ(QueryNumber(file,
                        "SELECT count(*) FROM (SELECT session FROM symbols GROUP BY session"
                        " HAVING count(*) = 25 AND min(position) = 0 AND max(position) = 24)"),
            2 * kSessions);
}

// A store of a few hundred symbols, closed, as bytes.
std::string FullStoreBytes() {
  TempFolder folder;
  {
    Store store(folder.Path());
    // 20 sessions of 200 unanswered symbols make a file large enough for the damage cases to cut
    // and overwrite.
    for (int i = 0; i < 20; ++i) {
      store.Record(
          Session("2027-01-03 10:00:00", "test", std::vector<Judged>(200, Judged{'T', "N", std::nullopt})));
    }
  }
  return ReadAll(folder.Path() / "progress.sqlite");
}

TEST(Store, AFileNotOursOrDamagedIsSetAsideAndANewOneStarted) {
  const std::string full = FullStoreBytes();
  // The overwrite case spares the first and last 4096 bytes, so the file must exceed 8192 bytes
  // for any byte to change.
  ASSERT_GT(full.size(), 8192u);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  const std::vector<Case> cases{
      {"a text file", [](const fs::path& f) { WriteAll(f, "name,score\nann,3\n"); },
       "is not this trainer's statistics"},
      {"cut inside the header", [](const fs::path& f) { WriteAll(f, std::string("SQLite for")); },
       "is damaged"},
      {"truncated to half", [&full](const fs::path& f) { WriteAll(f, full.substr(0, full.size() / 2)); },
       "is damaged"},
      {"overwritten in the middle",
       [&full](const fs::path& f) {
         std::string bytes = full;
         // Overwrites everything between the first and last 4096 bytes with a pattern taken from
         // the index, so the file's header is left as it was.
         for (std::size_t i = 4096; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(i * 7);
         WriteAll(f, bytes);
       },
       "is damaged"},
      {"another program's database",
       [](const fs::path& f) { Execute(f, "CREATE TABLE notes(text); PRAGMA application_id = 42;"); },
       "is not this trainer's statistics"},
      {"another program's database without a mark",
       [](const fs::path& f) { Execute(f, "CREATE TABLE notes(text);"); },
       "is not this trainer's statistics"},
  };
  // Each case gets its own folder. The notice must name the file, the case's reason and the
  // fixed-stamp backup. The backup must hold the original bytes, and the new file only kSession's
  // 3 symbols.
  for (const Case& c : cases) {
    TempFolder folder;
    const fs::path file = folder.Path() / "progress.sqlite";
    c.make(file);
    const std::string before = ReadAll(file);
    Store store(folder.Path(), FixedStamp());
    const core::RecordResult result = store.Record(kSession);
    EXPECT_TRUE(result.recorded) << c.name << ": " << store.Problem();
    EXPECT_EQ(result.note, "Bad progress file set aside") << c.name;
    ASSERT_EQ(store.Notices().size(), 1u) << c.name;
    EXPECT_EQ(store.Notices()[0],
              std::string("progress.sqlite ") + c.why +
                  "; it was kept as progress.sqlite.bad-20270101-120000 and a new one was started")
        << c.name;
    EXPECT_EQ(ReadAll(folder.Path() / "progress.sqlite.bad-20270101-120000"), before) << c.name;
    EXPECT_EQ(QueryNumber(file, "SELECT count(*) FROM symbols"), 3) << c.name;
  }
}

TEST(Store, ASecondBadFileSetAsideTheSameSecondKeepsTheFirst) {
  TempFolder folder;
  const fs::path file = folder.Path() / "progress.sqlite";
  // The backup name for the fixed stamp is already taken before the store starts.
  WriteAll(folder.Path() / "progress.sqlite.bad-20270101-120000", "first");
  WriteAll(file, "second");
  Store store(folder.Path(), FixedStamp());
  EXPECT_TRUE(store.Record(kSession).recorded);
  EXPECT_EQ(ReadAll(folder.Path() / "progress.sqlite.bad-20270101-120000"), "first");
  // The second set-aside gets a -2 suffix, and the earlier backup's bytes stay untouched.
  EXPECT_EQ(ReadAll(folder.Path() / "progress.sqlite.bad-20270101-120000-2"), "second");
}

TEST(Store, AnEmptyFileIsANewStore) {
  TempFolder folder;
  // A zero-length file counts as absent: the session is recorded with no note and no backup.
  WriteAll(folder.Path() / "progress.sqlite", "");
  Store store(folder.Path());
  const core::RecordResult result = store.Record(kSession);
  EXPECT_TRUE(result.recorded);
  EXPECT_EQ(result.note, "");
  EXPECT_FALSE(fs::exists(folder.Path() / "progress.sqlite.bad-20270101-120000"));
}

TEST(Store, AFileOfANewerTrainerIsLeftAsItIs) {
  TempFolder folder;
  const fs::path file = folder.Path() / "progress.sqlite";
  // The trainer's mark with user_version 9 makes the file newer than this schema, so Record
  // refuses to write and the file's bytes stay the same.
  Execute(file, "CREATE TABLE later(x); PRAGMA user_version = 9; PRAGMA application_id = 1297371219;");
  const std::string before = ReadAll(file);
  Store store(folder.Path());
  const core::RecordResult result = store.Record(kSession);
  EXPECT_FALSE(result.recorded);
  EXPECT_EQ(result.note, "Progress not saved: cannot write");
  EXPECT_NE(store.Problem().find("newer version"), std::string::npos) << store.Problem();
  EXPECT_EQ(ReadAll(file), before);
}

TEST(Store, AFolderThatCannotBeWrittenFailsClearlyAndKeepsTheSession) {
  TempFolder folder;
  // The folder does not exist, so Record cannot open a file there.
  Store store(folder.Path() / "gone");
  const core::RecordResult result = store.Record(kSession);
  EXPECT_FALSE(result.recorded);
  EXPECT_EQ(result.note, "Progress not saved: cannot write");
  EXPECT_NE(store.Problem().find("cannot open"), std::string::npos) << store.Problem();
  // The failed session is held back in memory.
  EXPECT_EQ(store.HeldBack(), 1u);
  // Once the folder exists, the next Record writes the held-back session along with the new one,
  // giving 2 sessions.
  fs::create_directory(folder.Path() / "gone");
  EXPECT_TRUE(store.Record(kSession).recorded);
  EXPECT_EQ(QueryNumber(folder.Path() / "gone" / "progress.sqlite", "SELECT count(*) FROM sessions"), 2);
}

TEST(Store, AFullDiskFailsClearlyAndTheSessionIsKeptForTheNextTry) {
  TempFolder folder;
  Store store(folder.Path());
  ASSERT_TRUE(store.Record(kSession).recorded);
  // The file may grow no more, as on a full disk.
  ASSERT_EQ(progress::Exec(store.Connection(), "PRAGMA max_page_count = 1"), SQLITE_OK);
  // 5000 symbols cannot fit within a one-page limit, so this write fails as on a full disk.
  const core::PracticeSession big =
      Session("2027-01-01 11:00:00", "test", std::vector<Judged>(5000, Judged{'E', "E", std::nullopt}));
  const core::RecordResult result = store.Record(big);
  EXPECT_FALSE(result.recorded);
  EXPECT_EQ(result.note, "Progress not saved: disk full");
  EXPECT_EQ(store.HeldBack(), 1u);
  // The limit went with the connection: the next session brings both.
  EXPECT_TRUE(store.Record(kSession).recorded);
  EXPECT_EQ(store.HeldBack(), 0u);
  // 3 symbols from the first session, 5000 from the held-back one and 3 from the last.
  EXPECT_EQ(QueryNumber(folder.Path() / "progress.sqlite", "SELECT count(*) FROM symbols"), 3 + 5000 + 3);
}

// Another trainer's connection, holding the write lock until let go.
class OtherTrainer {
 public:
  explicit OtherTrainer(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    // BEGIN IMMEDIATE takes the write lock at once; holding_ records whether it was obtained, so
    // tests assert it before relying on it.
    holding_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~OtherTrainer() {
    LetGo();
    sqlite3_close(db_);
  }
  OtherTrainer(const OtherTrainer&) = delete;
  OtherTrainer& operator=(const OtherTrainer&) = delete;
  bool Holding() const { return holding_; }
  void LetGo() {
    // COMMIT releases the lock. Clearing holding_ makes LetGo safe to call again, as the
    // destructor does.
    if (holding_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    holding_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool holding_ = false;
};

TEST(Store, WaitsForAnotherTrainersWriteAndSaysSoWhenItWasLong) {
  struct Case {
    const char* name;
    int letGoAfterMs;  // of waiting; never when negative
    bool recorded;
    const char* note;
  };
  const std::vector<Case> cases{
      {"a short wait is not told", 200, true, ""},
      {"a long wait is told", 1500, true, "Waited for another trainer's save"},
      {"too long a wait gives up", -1, false, "Progress not saved: file in use"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    Store store(folder.Path(), FixedStamp());
    ASSERT_TRUE(store.Record(kSession).recorded);
    // Opened after the first Record, so the file and its tables already exist; the first store
    // stays open alongside.
    OtherTrainer other(store.Path());
    ASSERT_TRUE(other.Holding()) << c.name;
    // The second store waits through the injected function, not real time. Each step adds its
    // length to waited, and once waited reaches letGoAfterMs the other connection commits. With -1
    // it never lets go, so the 3000 ms busy limit runs out.
    Store second(folder.Path(), [&] {
      progress::StoreOptions options;
      options.busyLimit = std::chrono::milliseconds(3000);
      options.wait = [&other, &c, waited = 0](std::chrono::milliseconds step) mutable {
        waited += static_cast<int>(step.count());
        if (c.letGoAfterMs >= 0 && waited >= c.letGoAfterMs) other.LetGo();
      };
      return options;
    }());
    const core::RecordResult result = second.Record(kSession);
    EXPECT_EQ(result.recorded, c.recorded) << c.name << ": " << second.Problem();
    EXPECT_EQ(result.note, c.note) << c.name;
    // After giving up, the session is held back; once the lock is released, the next Record writes
    // both. That is why this case ends with 3 sessions rather than 2.
    if (!c.recorded) {
      EXPECT_NE(second.Problem().find("busy"), std::string::npos) << second.Problem();
      EXPECT_EQ(second.HeldBack(), 1u);
      other.LetGo();
      EXPECT_TRUE(second.Record(kSession).recorded) << second.Problem();
    }
    EXPECT_EQ(QueryNumber(store.Path(), "SELECT count(*) FROM sessions"), c.recorded ? 2 : 3) << c.name;
  }
}

}  // namespace
