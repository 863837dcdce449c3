/*
 * Checks the per-symbol learner statistics. MostConfusedWith picks the wrong answer most often
 * given for a sent symbol, breaking ties first by latest time and then by lower character.
 * StatsAccumulator records each try and builds a LearnerStats snapshot of counts, confusions and a
 * median of recent response times.
 */
#include "learning/learner_stats.h"

#include <gtest/gtest.h>

namespace {

using learning::Confusion;
using learning::LearnerStats;

TEST(LearnerStats, TheMostFrequentWrongAnswerWinsTiesGoToTheLatest) {
  struct Case {
    std::string_view name;
    std::vector<Confusion> confusions;
    std::optional<char> expected;
  };
  // A Confusion here is sent symbol, answer given, count and last time. Entries for another sent
  // symbol, and entries with a count of zero, never win.
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"one", {{'R', 'U', 3, 10}}, 'U'},
      {"more often", {{'R', 'U', 3, 10}, {'R', 'K', 5, 1}}, 'K'},
      {"tie to the latest", {{'R', 'U', 3, 10}, {'R', 'K', 3, 20}}, 'K'},
      {"tie to the latest, other order", {{'R', 'K', 3, 20}, {'R', 'U', 3, 10}}, 'K'},
      {"full tie to the lower character", {{'R', 'U', 3, 10}, {'R', 'K', 3, 10}}, 'K'},
      {"another symbol's confusions", {{'U', 'R', 9, 10}}, std::nullopt},
      {"no count", {{'R', 'U', 0, 10}}, std::nullopt},
  };
  for (const Case& c : cases) {
    LearnerStats stats;
    stats.confusions = c.confusions;
    EXPECT_EQ(learning::MostConfusedWith(stats, 'R'), c.expected) << c.name;
  }
}

TEST(StatsAccumulator, CountsFirstTriesConfusionsAndARecentMedianTime) {
  learning::StatsAccumulator acc;
  acc.Record('R', 'U', 800, 1);
  acc.Record('R', 'R', 400, 2);
  // A missed answer counts as sent and wrong but adds no confusion and no time.
  acc.Record('R', std::nullopt, std::nullopt, 3);  // not answered: wrong, no confusion
  acc.Record('R', 'U', 1000, 4);
  acc.Record('K', 'K', std::nullopt, 5);
  const LearnerStats stats = acc.Snapshot();
  const learning::SymbolStats* r = stats.Find('R');
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sent, 4);
  EXPECT_EQ(r->correct, 1);
  // R's times are 800, 400 and 1000, whose median is 800. K's only try has no time, so it has no
  // median. U was only answered, never sent, so it has no entry.
  EXPECT_EQ(r->responseMs, 800);
  ASSERT_NE(stats.Find('K'), nullptr);
  EXPECT_EQ(stats.Find('K')->responseMs, std::nullopt);
  EXPECT_EQ(stats.Find('U'), nullptr);
  ASSERT_EQ(stats.confusions.size(), 1u);
  EXPECT_EQ(stats.confusions[0].count, 2);
  EXPECT_EQ(stats.confusions[0].lastTime, 4);

  // Only the latest times count: a student who has got quicker is quick.
  for (int i = 0; i < 16; ++i) acc.Record('K', 'K', 300 + i % 2 * 100, 10 + i);
  // K's timed tries alternate 300 and 400, and the median of an even count lies between them, at
  // 350.
  EXPECT_EQ(acc.Snapshot().Find('K')->responseMs, 350);
  for (int i = 0; i < 16; ++i) acc.Record('K', 'K', 200, 30 + i);
  // If all 32 times counted, the middle two would be 200 and 300, giving 250. Getting 200 shows
  // that the older times have left the window.
  EXPECT_EQ(acc.Snapshot().Find('K')->responseMs, 200);
}

}  // namespace
