/*
 * Checks the call-sign speed ladder. CallPoints scores a right call. A Ladder built from a rule
 * and a seed gives calls, takes answers and moves its speed up or down within the rule's limits,
 * and stops after its set number of calls. BestScores keeps the ten highest results. Each Answer
 * returns a result with the speed, replay flag and points of that call, and its points add up to
 * Score().
 */
#include "learning/ladder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using learning::BestScore;
using learning::Ladder;
using learning::LadderRule;

TEST(CallPoints, SpeedTimesLengthHalvedAfterAReplay) {
  struct Case {
    int cpm;
    std::string_view call;
    bool replayed;
    int points;
  };
  // Points are cpm times call length divided by ten, rounded down, then halved after a replay. For
  // example, 33 × 3 / 10 gives 9, and after a replay 4.
  const Case cases[] = {
      {100, "G3ABC", false, 50}, {100, "G3ABC", true, 25}, {125, "DL/G3ABC", false, 100},
      {33, "K1A", false, 9},     {33, "K1A", true, 4},     {300, "9A1ABC/QRP", false, 300},
  };
  for (const Case& c : cases) EXPECT_EQ(learning::CallPoints(c.cpm, c.call, c.replayed), c.points) << c.call;
}

// The student's part of a ladder: a copy for the call, and whether to ask for
// the replay first.
struct Step {
  bool right;
  bool replay;
  // The speed the ladder must show before this call is answered.
  int cpmBefore;
};

TEST(Ladder, SpeedsUpOnARightCallAndDownOnAWrongOneWithinItsLimits) {
  struct Case {
    std::string_view name;
    LadderRule rule;
    std::vector<Step> steps;
    int cpmAfter;
  };
  // With the default rule the ladder starts at 100 and moves by 10 per answer. With {5, 30, 10,
  // 25, 300} it starts at 30, two misses stop at the floor of 25, and a right answer brings it to
  // 35. With 290 as the start, a ceiling of 300 holds after two right answers.
  const Case cases[] = {
      {"up and down",
       {},
       {{true, false, 100}, {true, false, 110}, {false, false, 120}, {true, true, 110}},
       120},
      {"the floor", {5, 30, 10, 25, 300}, {{false, false, 30}, {false, false, 25}, {true, false, 25}}, 35},
      {"the ceiling",
       {5, 290, 10, 25, 300},
       {{true, false, 290}, {true, false, 300}, {false, false, 300}},
       290},
      {"a replay does not hold the speed back", {}, {{true, true, 100}}, 110},
  };
  for (const Case& c : cases) {
    // Each case uses seed 3. The ladder's speed must match cpmBefore before every call is
    // answered.
    Ladder ladder(c.rule, 3);
    int score = 0;
    for (const Step& step : c.steps) {
      ASSERT_EQ(ladder.Cpm(), step.cpmBefore) << c.name;
      const std::string call(ladder.Call());
      if (step.replay) {
        EXPECT_TRUE(ladder.Replay());
        EXPECT_FALSE(ladder.Replay()) << "one replay per call";
      }
      // A right answer is the call with surrounding blanks and a newline, which the ladder must
      // ignore. A wrong one appends X.
      const auto result = ladder.Answer(step.right ? " " + call + "\n" : call + "X");
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->right, step.right) << c.name;
      EXPECT_EQ(result->cpm, step.cpmBefore);
      EXPECT_EQ(result->replayed, step.replay);
      // Points use the speed before the answer changes it, and a wrong call scores nothing.
      EXPECT_EQ(result->points, step.right ? learning::CallPoints(step.cpmBefore, call, step.replay) : 0);
      score += result->points;
    }
    EXPECT_EQ(ladder.Cpm(), c.cpmAfter) << c.name;
    EXPECT_EQ(ladder.Score(), score) << c.name;
  }
}

TEST(Ladder, RunsFiftyCallsFromItsSeedThenStops) {
  Ladder ladder({}, 8);
  Ladder same({}, 8);
  EXPECT_EQ(ladder.Calls(), 50);
  int topCpm = 0;
  for (int i = 1; i <= 50; ++i) {
    ASSERT_FALSE(ladder.Finished());
    EXPECT_EQ(ladder.CallNumber(), i);
    // The second ladder is answered right every time, yet its calls match. This shows the calls
    // depend only on the seed, not on the answers or the speed.
    EXPECT_EQ(ladder.Call(), same.Call());
    const std::string call(ladder.Call());
    // Copied in lower case: still right. Every third call missed.
    if (i % 3 != 0) topCpm = std::max(topCpm, ladder.Cpm());
    ladder.Answer(i % 3 == 0 ? "" : "  " + [&] {
      std::string lower = call;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return lower;
    }());
    same.Answer(call);
  }
  EXPECT_TRUE(ladder.Finished());
  EXPECT_EQ(ladder.Call(), "");
  EXPECT_FALSE(ladder.Replay());
  // After the last call there is no call, no replay and no result.
  EXPECT_FALSE(ladder.Answer("K1ABC").has_value());
  EXPECT_EQ(ladder.Results().size(), 50u);
  EXPECT_EQ(ladder.TopCpm(), topCpm);
  // Calls 3, 6, …, 48 are missed, which is 16 misses and 34 right. The net of 18 steps of 10 from
  // 100 gives 280.
  EXPECT_EQ(ladder.Cpm(), 100 + 10 * (34 - 16));     // 34 right, 16 missed
  EXPECT_EQ(Ladder({0, 0, 0, 0, 0}, 1).Calls(), 1);  // a rule out of range is brought in
}

// Offer returns the 1-based place of an entry, or nothing when it does not make the ten. An entry
// that ties an existing one is placed below it, so a tie with the tenth is left out.
TEST(BestScores, KeepsTheTenHighestTiesToTheEarlier) {
  learning::BestScores table;
  struct Offer {
    BestScore entry;
    std::optional<int> place;
  };
  const Offer offers[] = {
      {{500, 120, 1}, 1},
      {{700, 130, 2}, 1},
      {{500, 125, 3}, 3},  // a tie goes below the earlier
      {{100, 60, 4}, 4},
      {{90, 60, 5}, 5},
      {{80, 60, 6}, 6},
      {{70, 60, 7}, 7},
      {{60, 60, 8}, 8},
      {{50, 60, 9}, 9},
      {{40, 60, 10}, 10},
      {{40, 60, 11}, std::nullopt},  // ties the tenth
      {{30, 60, 12}, std::nullopt},
      {{45, 60, 13}, 10},
      {{800, 140, 14}, 1},
  };
  for (const Offer& o : offers) EXPECT_EQ(table.Offer(o.entry), o.place) << o.entry.when;
  std::vector<std::int64_t> order;
  for (const BestScore& e : table.Entries()) order.push_back(e.when);
  EXPECT_EQ(order, (std::vector<std::int64_t>{14, 2, 1, 3, 4, 5, 6, 7, 8, 9}));

  // As stored, in any order: sorted, ties by time, the best ten kept.
  std::vector<BestScore> stored;
  // Scores cycle 0, 100, 200, 300 while the times count down from 20. So 300 comes at times 17, 13
  // and 9, sorted to 9, 13, 17, and so on down. Of the zero scores only time 12, the earliest,
  // fits as tenth.
  for (int i = 0; i < 12; ++i) stored.push_back({i % 4 * 100, 100, 20 - i});
  const learning::BestScores loaded(stored);
  order.clear();
  for (const BestScore& e : loaded.Entries()) order.push_back(e.when);
  EXPECT_EQ(order, (std::vector<std::int64_t>{9, 13, 17, 10, 14, 18, 11, 15, 19, 12}));
}

}  // namespace
