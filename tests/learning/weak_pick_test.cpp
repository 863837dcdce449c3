#include "learning/weak_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "learning/koch.h"

namespace {

using learning::LearnerStats;
using learning::SymbolStats;

TEST(WeakWeights, SmoothedErrorRatePlusSlownessBeyondTheMedian) {
  LearnerStats stats;
  stats.symbols = {
      {'K', 6, 0, 1000},          // all wrong: (6 + 1) / (6 + 4)
      {'M', 96, 96, 1000},        // all right: 1 / 100; 1000 ms is the median time
      {'R', 96, 96, 1500},        // as right, half a median slower
      {'S', 96, 96, 5000},        // far slower: at most a half more
      {'U', 96, 96, 500},         // quicker than the median: nothing off
      {'A', 0, 0, std::nullopt},  // a record with nothing sent
      {'P', 10, 20, -1},          // impossible counts and time: all right, no time
      {'L', 96, 96, std::nullopt},
  };
  // L was the answer for T ten times: an error of L's too.
  stats.confusions = {{'T', 'L', 10, 1}, {'L', 'L', 5, 1}};
  const std::vector<double> expected{0.7,  0.01,     0.01 + 0.125, 0.01 + 0.5, 0.01,
                                     0.25, 1.0 / 14, 0.25,         11.0 / 110};
  const std::vector<double> weights = learning::WeakWeights("KMRSUAPTL", stats);
  ASSERT_EQ(weights.size(), expected.size());
  for (std::size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(weights[i], expected[i], 1e-12) << i;
}

TEST(FloorShares, RaisesSmallSharesToTheFloorAndSharesTheRestInProportion) {
  struct Case {
    std::vector<double> weights;
    std::vector<double> shares;
  };
  const Case cases[] = {
      {{1, 1}, {0.5, 0.5}},
      {{3, 1}, {0.75, 0.25}},
      {{100, 1, 1}, {0.96, 0.02, 0.02}},
      {{100, 1, 2, 1000}, {0.96 * 100 / 1100, 0.02, 0.02, 0.96 * 1000 / 1100}},
      {{0, 0, 0, 0}, {0.25, 0.25, 0.25, 0.25}},
      {{1, -1, std::nan("")}, {0.96, 0.02, 0.02}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> shares = learning::FloorShares(c.weights);
    ASSERT_EQ(shares.size(), c.shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.shares[i], 1e-12) << i;
  }
  EXPECT_EQ(learning::FloorFor(5), 0.1);
  EXPECT_NEAR(learning::FloorFor(11), 1.0 / 22, 1e-15);
  EXPECT_EQ(learning::FloorFor(25), 0.02);
  EXPECT_EQ(learning::FloorFor(47), 0.02);
  // Sixty symbols cannot all have 2 %: even shares.
  std::vector<double> sixty(60, 1);
  sixty[0] = 1000;
  for (const double s : learning::FloorShares(sixty)) EXPECT_NEAR(s, 1.0 / 60, 1e-12);
}

TEST(WeakShares, AfterASymbolItsConfusionPartnersComeUpAsOftenAsIt) {
  LearnerStats stats;
  stats.symbols = {
      {'K', 50, 50, 600}, {'M', 50, 50, 600}, {'R', 50, 10, 600}, {'S', 50, 50, 600}, {'U', 50, 50, 600}};
  stats.confusions = {{'R', 'U', 30, 100}, {'S', 'R', 10, 90}};
  const std::string_view unlocked = "KMRSU";
  const std::vector<double> afterK = learning::WeakShares(unlocked, stats, 'K');
  const std::vector<double> afterR = learning::WeakShares(unlocked, stats, 'R');
  const std::vector<double> afterU = learning::WeakShares(unlocked, stats, 'U');
  EXPECT_EQ(afterK, learning::FloorShares(learning::WeakWeights(unlocked, stats), learning::FloorFor(5)));
  EXPECT_NEAR(afterR[4], afterR[2], 1e-12);      // U as likely as R after R
  EXPECT_NEAR(afterR[3], afterR[2] / 3, 1e-12);  // S, confused a third as often
  EXPECT_EQ(afterU, afterK);                     // R already weighs more than U: nothing to raise
  for (const auto& shares : {afterK, afterR, afterU}) {
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-12);
    for (const double s : shares) EXPECT_GE(s, 0.1 - 1e-12);  // half an even share of five
  }
  // A partner outside the unlocked set is not drawn.
  stats.confusions = {{'R', 'Q', 30, 100}};
  EXPECT_EQ(learning::WeakShares(unlocked, stats, 'R'), learning::WeakShares(unlocked, stats, 'K'));
}

// A learner who always copies R as U, everything else right: the drill
// notices, drills R and U together, and keeps every other symbol coming.
TEST(WeakDrill, ALearnerWhoHearsRAsUGetsRAndUDrilledAndTheRestStillComeUp) {
  const std::string unlocked(learning::LessonSymbols(10));  // K M R S U A P T L O W
  learning::StatsAccumulator accumulator;
  learning::WeakDrill drill(unlocked, 24);
  std::map<char, int> drawn;
  constexpr int kPrompts = 500;
  for (int i = 0; i < kPrompts; ++i) {
    const char prompt = drill.Next(accumulator.Snapshot());
    ++drawn[prompt];
    const char answer = prompt == 'R' ? 'U' : prompt;
    accumulator.Record(prompt, answer, prompt == 'R' ? 1400.0 : 700.0, i);
  }
  const LearnerStats stats = accumulator.Snapshot();
  ASSERT_EQ(stats.confusions.size(), 1u);
  EXPECT_EQ(stats.confusions[0].count, drawn['R']);
  const double uniform = static_cast<double>(kPrompts) / static_cast<double>(unlocked.size());
  EXPECT_GE(drawn['R'], 2 * uniform);
  EXPECT_GE(drawn['U'], 2 * uniform);
  for (const char c : unlocked) EXPECT_GE(drawn[c], 0.02 * kPrompts) << c;

  // The same seed and statistics give the same next prompts: a copy of the
  // drill as it stands, and a new drill from the same seed.
  learning::WeakDrill copy = drill;
  learning::WeakDrill fresh(unlocked, 24);
  learning::WeakDrill freshAgain(unlocked, 24);
  learning::WeakDrill otherSeed(unlocked, 25);
  std::string a, b, c, d, e;
  for (int i = 0; i < 50; ++i) {
    a += drill.Next(stats);
    b += copy.Next(stats);
    c += fresh.Next(stats);
    d += freshAgain.Next(stats);
    e += otherSeed.Next(stats);
  }
  EXPECT_EQ(a, b);
  EXPECT_EQ(c, d);
  EXPECT_NE(c, e);
}

TEST(WeakDrill, NothingUnlockedGivesNothing) {
  learning::WeakDrill drill("", 1);
  EXPECT_EQ(drill.Next({}), 0);
}

TEST(WeakSymbolSet, SymbolsWithARecordAndTheLessonsInCourseOrder) {
  LearnerStats stats;
  stats.symbols = {{'Q', 3, 1, std::nullopt},
                   {'-', 2, 2, std::nullopt},
                   {'K', 1, 1, std::nullopt},
                   {'X', 0, 0, std::nullopt},
                   {'-', 1, 1, std::nullopt}};
  EXPECT_EQ(learning::WeakSymbolSet(stats, std::nullopt), "KQ-");
  EXPECT_EQ(learning::WeakSymbolSet(stats, 2), "KMRQ-");
  EXPECT_EQ(learning::WeakSymbolSet({}, 1), "KM");
  EXPECT_EQ(learning::WeakSymbolSet({}, std::nullopt), "");
}

}  // namespace
