#include "learning/paris.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using learning::TimingAt;

TEST(ParisTiming, StretchesOnlyTheGapsBetweenCharactersAndWords) {
  struct Case {
    double characterWpm;
    double effectiveWpm;
    double dit, characterGap, wordGap, effective;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {20, 20, 60, 180, 420, 20},
      {12, 12, 100, 300, 700, 12},
      // 60000 / 5 - 31 x 1200 / 18 ms of gaps, shared 3 : 7 over 19 parts.
      {18, 5, 1200.0 / 18, 9933.333 * 3 / 19, 9933.333 * 7 / 19, 5},
      {20, 10, 60, 4140.0 * 3 / 19, 4140.0 * 7 / 19, 10},
      {15, 25, 80, 240, 560, 15},  // faster than the characters: no stretch
      {15, 15.0001, 80, 240, 560, 15},
      {15, nan, 80, 240, 560, 15},  // not a number: no stretch
      {0, 0, 1200, 3600, 8400, 1},  // clamped to 1 wpm
      {-3, 5, 1200, 3600, 8400, 1},
      {nan, nan, 1200, 3600, 8400, 1},
      {1000, 1000, 12, 36, 84, 100},
      {20, 0, 60, 60000 * 3.0 / 19 - 31 * 60 * 3.0 / 19, 60000 * 7.0 / 19 - 31 * 60 * 7.0 / 19, 1},
  };
  for (const Case& c : cases) {
    const learning::ParisTiming t = TimingAt(c.characterWpm, c.effectiveWpm);
    SCOPED_TRACE(testing::Message() << c.characterWpm << "/" << c.effectiveWpm);
    EXPECT_NEAR(t.ditMs, c.dit, 1e-9);
    EXPECT_NEAR(t.dahMs, 3 * c.dit, 1e-9);
    EXPECT_NEAR(t.elementGapMs, c.dit, 1e-9);
    EXPECT_NEAR(t.characterGapMs, c.characterGap, 1e-3);
    EXPECT_NEAR(t.wordGapMs, c.wordGap, 1e-3);
    EXPECT_EQ(t.effectiveWpm, c.effective);
    // Whatever the stretch, a standard word takes its effective time.
    EXPECT_NEAR(learning::StandardWordMs(t), 60000 / t.effectiveWpm, 1e-6);
  }
}

TEST(ParisTiming, TimesSymbolsAndTextsFromTheCodeTable) {
  struct Case {
    std::string_view text;
    double units20;  // length in dits at 20 wpm, no Farnsworth
  };
  const Case cases[] = {
      {"E", 1},
      {"K", 9},       // dah dit dah and two gaps
      {"+", 13},      // [AR]: .-.-.
      {"&", 0},       // not sent at all
      {"EE", 5},      // a character gap of 3
      {"E E", 9},     // a word gap of 7
      {"E   E", 9},   // a run of spaces is one word gap
      {" E ", 1},     // nothing at the ends
      {"PARIS", 43},  // the standard word without its word gap
      {"PARIS PARIS", 93},
      {"", 0},
  };
  const core::Tables tables = core::FilledTables();
  const learning::ParisTiming t = TimingAt(20);
  for (const Case& c : cases) {
    EXPECT_NEAR(learning::TextMs(tables, c.text, t), c.units20 * 60, 1e-9) << c.text;
  }
  EXPECT_NEAR(learning::SymbolMs(tables, 'K', t), 540, 1e-9);
  EXPECT_EQ(learning::SymbolMs(tables, '&', t), 0);
  // With Farnsworth spacing, two standard words less the trailing word gap.
  const learning::ParisTiming slow = TimingAt(18, 5);
  EXPECT_NEAR(learning::TextMs(tables, "PARIS PARIS", slow), 2 * 12000 - slow.wordGapMs, 1e-6);
}

// The trainer's elements at PARIS timing last as long as the standard says:
// a standard word with its 7-unit word gap, at the effective speed.
TEST(ParisTiming, TheTrainersElementsKeepTheStandardWord) {
  const core::Tables tables = core::FilledTables();
  struct Case {
    double characterWpm;
    double effectiveWpm;
  };
  for (const Case c : {Case{20, 20}, Case{20, 10}, Case{35, 12}, Case{5, 5}}) {
    const learning::ParisTiming t = TimingAt(c.characterWpm, c.effectiveWpm);
    const morse::PassTiming pass = learning::ParisPassTiming(t);
    double ms = 0;
    for (const morse::Element& e : morse::TextElements(tables, "PARIS PARIS ", pass)) {
      ms += e.ticks.Count() / platform::kTicksPerSecond * 1000;
    }
    EXPECT_NEAR(ms, 2 * 60000 / c.effectiveWpm, 1e-6) << c.characterWpm << "/" << c.effectiveWpm;
    EXPECT_NEAR(pass.dit.Count() / platform::kTicksPerSecond * 1000, 1200 / c.characterWpm, 1e-9);
  }
}

}  // namespace
