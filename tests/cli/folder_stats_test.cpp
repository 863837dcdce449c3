/*
 * Checks that the practice recorded in a folder's progress store becomes the learner statistics
 * the weak pick draws from, and that render --weak draws its text from them. RecordPractice writes
 * two sessions through progress::Store, and FolderStats reads them back as counts, confusions and
 * response times. WeakOptions fixes the seed, so the key file written by RunRender can be compared
 * with a WeakText draw made from the same statistics. A damaged store file must be kept aside
 * under a new name and the render refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/class_test.h"
#include "cli/drawn_groups.h"
#include "cli/render.h"
#include "core/progress_log.h"
#include "progress/store.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using TempFolder = support::ScratchFolder;

// Two sessions: R copied as U three times in four, K and M known, K slow.
void RecordPractice(const fs::path& folder) {
  core::PracticeSession first{"2027-02-01 18:00:00", "random-groups", 20, "", {}};
  core::PracticeSession second{"2027-02-02 18:00:00", "weak", 20, "", {}};
  for (int i = 0; i < 40; ++i) {
    // R is answered right only when i % 4 == 0, which is 10 times in 40; the other 30 answers are
    // U.
    first.symbols.push_back({3 * i, 'R', i % 4 == 0 ? "R" : "U", i % 4 == 0, 700});
    // K answered right each time in the first session, always after 900 ms.
    first.symbols.push_back({3 * i + 1, 'K', "K", true, 900});
    second.symbols.push_back({2 * i, 'M', "M", true, 400});
    // K is missed once, as R, in the second session and has no response time there, so K's time
    // comes only from the first session's 900 ms.
    second.symbols.push_back({2 * i + 1, 'K', i == 0 ? "R" : "K", i != 0, std::nullopt});
  }
  // Both sessions go through one store opened on the folder, and each must report recorded.
  progress::Store store(folder);
  ASSERT_TRUE(store.Record(first).recorded) << store.Problem();
  ASSERT_TRUE(store.Record(second).recorded) << store.Problem();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FolderStats, TheStoresCountsConfusionsAndTimesAsTheWeakPickReadsThem) {
  TempFolder folder;
  RecordPractice(folder.Path());
  std::string error;
  std::vector<std::string> notices;
  const std::optional<learning::LearnerStats> stats = cli::FolderStats(folder.Path(), error, notices);
  ASSERT_TRUE(stats) << error;
  EXPECT_TRUE(notices.empty());
  const learning::SymbolStats* r = stats->Find('R');
  const learning::SymbolStats* k = stats->Find('K');
  const learning::SymbolStats* m = stats->Find('M');
  ASSERT_TRUE(r != nullptr && k != nullptr && m != nullptr);
  EXPECT_EQ(r->sent, 40);
  // 10 of R's 40 sends were answered right, the times i % 4 == 0.
  EXPECT_EQ(r->correct, 10);
  EXPECT_EQ(k->sent, 80);
  // 40 sends of K in each session, with one miss in the second: 79 of 80.
  EXPECT_EQ(k->correct, 79);
  EXPECT_EQ(k->responseMs, 900.0) << "the times of the answers given one at a time";
  EXPECT_EQ(m->responseMs, 400.0);
  EXPECT_EQ(stats->Find('U'), nullptr) << "given as an answer, never sent";
  EXPECT_EQ(learning::MostConfusedWith(*stats, 'R'), 'U');
  EXPECT_EQ(learning::MostConfusedWith(*stats, 'K'), 'R');
  std::int64_t rAsU = 0;
  for (const learning::Confusion& c : stats->confusions) {
    if (c.sent == 'R' && c.heard == 'U') rAsU = c.count;
  }
  // 40 sends of R minus the 10 answered right.
  EXPECT_EQ(rAsU, 30);
}

TEST(FolderStats, AFolderWithoutAStoreHasNoRecordsAndGetsNoStore) {
  TempFolder folder;
  std::string error;
  std::vector<std::string> notices;
  const std::optional<learning::LearnerStats> stats = cli::FolderStats(folder.Path(), error, notices);
  ASSERT_TRUE(stats) << error;
  EXPECT_TRUE(stats->symbols.empty());
  // Reading statistics from a folder with no store creates no file in it.
  EXPECT_TRUE(folder.Names().empty());
}

// Runs render with its errors captured into message, so a test sees the exit status and everything
// the command said.
int Render(const cli::MorseOptions& options, const TempFolder& folder, std::string& message) {
  std::ostringstream err;
  const int status = cli::RunRender(options, folder.Path(), err);
  message = err.str();
  return status;
}

cli::MorseOptions WeakOptions(const TempFolder& folder, const std::string& name) {
  cli::MorseOptions options;
  options.weak = true;
  // The fixed seed makes the weak draw repeat, so two renders and a direct WeakText call all give
  // the same text.
  options.seed = 17;
  options.groups = 60;
  options.output = folder.Path() / (name + ".wav");
  options.keyFile = folder.Path() / (name + ".key");
  options.leadInSeconds = 0;
  options.wpm = 40;
  return options;
}

// The key holds the draw from the folder's own statistics: the symbols
// practised, the one often missed (R) and the one it is heard as (U is no
// symbol practised, so it stays out) more than the known ones.
TEST(RenderWeak, DrawsFromThePracticeRecordedInTheFolderTheSameForTheSameSeed) {
  TempFolder folder;
  RecordPractice(folder.Path());
  std::string message;
  ASSERT_EQ(Render(WeakOptions(folder, "a"), folder, message), cli::kExitOk) << message;
  EXPECT_EQ(message, "");
  ASSERT_EQ(Render(WeakOptions(folder, "b"), folder, message), cli::kExitOk) << message;
  const std::string key = ReadAll(folder.Path() / "a.key");
  EXPECT_EQ(ReadAll(folder.Path() / "b.key"), key);

  std::string error;
  std::vector<std::string> notices;
  const std::optional<learning::LearnerStats> stats = cli::FolderStats(folder.Path(), error, notices);
  ASSERT_TRUE(stats) << error;
  const std::string drawn = cli::WeakText(*stats, std::nullopt, 60, 17);
  EXPECT_EQ(key, cli::KeyFileText(drawn));
  const auto count = [&](char c) { return std::count(drawn.begin(), drawn.end(), c); };
  // 60 groups of five make 300 symbols, all drawn from K, M and R, the symbols sent in the folder.
  EXPECT_EQ(count('K') + count('M') + count('R'), 300);
  EXPECT_GT(count('R'), count('K') + count('M'));
  // 300 × 0.02 = 6, so each well-known symbol still gets more than a 2 % share.
  EXPECT_GT(count('M'), 300 * 0.02);
  EXPECT_GT(count('K'), 300 * 0.02);
}

TEST(RenderWeak, ADamagedStoreIsSetAsideAndSaidSo) {
  TempFolder folder;
  // Bytes that are not a database, under the store's file name.
  std::ofstream(folder.Path() / "progress.sqlite") << "not a database, a letter to the examiner";
  std::string message;
  cli::MorseOptions options = WeakOptions(folder, "w");
  // With the store set aside there is no practice to weigh, so --weak is refused as bad use.
  EXPECT_EQ(Render(options, folder, message), cli::kExitBadUse);
  EXPECT_NE(
      message.find("progress.sqlite is not this trainer's statistics; it was kept as progress.sqlite.bad-"),
      std::string::npos)
      << message;
  EXPECT_NE(message.find("no practice recorded in this folder yet: --weak has nothing to weigh\n"),
            std::string::npos)
      << message;
  const std::vector<std::string> names = folder.Names();
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return name.starts_with("progress.sqlite.bad-") &&
           ReadAll(folder.Path() / name) == "not a database, a letter to the examiner";
  })) << "kept aside, not deleted";
  // The refusal comes before any sound file is written.
  EXPECT_FALSE(fs::exists(folder.Path() / "w.wav"));
}

}  // namespace
