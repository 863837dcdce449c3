/*
 * Checks the Koch course: the fixed order of forty sendable characters then seven prosigns, the
 * symbols and newest symbol of each lesson, the shares that weight a lesson's random draws,
 * five-symbol groups drawn by those shares, session length in groups, and how symbols are shown
 * and read back. Expected values are worked out by hand from kKochOrder and compared with the
 * learning functions. The group test relies on SeededRandom giving the same draws from the same
 * seed.
 */
#include "learning/koch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include "core/tables.h"

namespace {

using learning::kKochOrder;

TEST(KochCourse, TeachesEverySendableSymbolOnceInLcwoOrderThenTheProsigns) {
  EXPECT_EQ(kKochOrder.substr(0, 40), "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X");
  const core::Tables tables = core::FilledTables();
  std::set<char> seen;
  for (const char c : kKochOrder) {
    // A non-empty pattern in the filled code tables means the character can be sent, and a false
    // second from the set insert marks a repeat.
    EXPECT_FALSE(core::FindPattern(tables, c).empty()) << c;
    EXPECT_TRUE(seen.insert(c).second) << c << " twice";
  }
  std::string prosigns;
  // Every character from index 40 on is shown in brackets, so joining their displays spells out
  // the seven prosigns in course order.
  for (const char c : kKochOrder.substr(40)) prosigns += learning::SymbolDisplay(c);
  EXPECT_EQ(prosigns, "[AR][BT][SK][KN][AS][KA][SOS]");
  // Lesson n draws from the first n+1 symbols, so lesson 46 draws from all 47 characters of
  // kKochOrder.
  EXPECT_EQ(learning::kLastLesson, 46);
}

TEST(KochCourse, LessonNDrawsFromTheFirstNPlusOneSymbols) {
  struct Case {
    int lesson;
    std::string_view symbols;
    char newest;
  };
  // Lesson 39 reaches index 39, the 'X' that ends the forty characters, and lesson 40 adds '+' at
  // index 40. Lessons below 1 are treated as lesson 1, and lessons above 46 as lesson 46.
  const Case cases[] = {
      {1, "KM", 'M'},
      {2, "KMR", 'R'},
      {4, "KMRSU", 'U'},
      {39, kKochOrder.substr(0, 40), 'X'},
      {40, kKochOrder.substr(0, 41), '+'},
      {46, kKochOrder, '*'},
      {0, "KM", 'M'},  // out of range: the nearest lesson
      {-7, "KM", 'M'},
      {1000, kKochOrder, '*'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(learning::LessonSymbols(c.lesson), c.symbols) << c.lesson;
    EXPECT_EQ(learning::NewestSymbol(c.lesson), c.newest) << c.lesson;
  }
  // K and M both map to lesson 1 because lesson 1 already holds two symbols. '!' and '-' are not
  // in the order, so they have no lesson.
  EXPECT_EQ(learning::LessonOf('K'), 1);
  EXPECT_EQ(learning::LessonOf('M'), 1);
  EXPECT_EQ(learning::LessonOf('R'), 2);
  EXPECT_EQ(learning::LessonOf('+'), 40);
  EXPECT_EQ(learning::LessonOf('!'), std::nullopt);
  EXPECT_EQ(learning::LessonOf('-'), std::nullopt);
}

TEST(KochCourse, TheNewestSymbolWeighsTwiceAnOlderOneAndAtLeastAFifth) {
  struct Case {
    int lesson;
    double newest;
  };
  // The newest symbol weighs 2 and each older one weighs 1. Lesson 3 has 4 symbols, so the newest
  // gets 2/5 = 0.4. Lesson 9 would give 2/11, about 0.18, so the newest is raised to 0.2. In
  // lesson 1 both symbols count as new and get 0.5 each.
  const Case cases[] = {
      {1, 0.5},  // both new
      {2, 0.5},  // 2 of 4
      {3, 0.4},  // 2 of 5
      {8, 0.2},  // 2 of 10
      {9, 0.2},  // 2 of 11 would be less than a fifth
      {46, 0.2},
  };
  for (const Case& c : cases) {
    const std::vector<double> shares = learning::LessonShares(c.lesson);
    ASSERT_EQ(shares.size(), learning::LessonSymbols(c.lesson).size());
    EXPECT_NEAR(shares.back(), c.newest, 1e-12) << c.lesson;
    // The older symbols share the rest evenly. For lesson 9 that is 0.8 / 9, about 0.089 each.
    const double older = (1 - c.newest) / static_cast<double>(shares.size() - 1);
    for (std::size_t i = 0; i + 1 < shares.size(); ++i) EXPECT_NEAR(shares[i], older, 1e-12) << c.lesson;
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-12);
  }
}

TEST(KochCourse, GroupsAreFiveSymbolsOfTheLessonDrawnByItsShares) {
  learning::SeededRandom random(11);
  // Lesson 5 draws from 6 symbols. 4000 groups of five give 20000 symbols, which is enough to hold
  // each symbol's frequency within 0.01 of its share.
  const std::vector<std::string> groups = learning::KochGroups(5, 4000, random);
  ASSERT_EQ(groups.size(), 4000u);
  std::map<char, int> counts;
  for (const std::string& g : groups) {
    ASSERT_EQ(g.size(), 5u);
    for (const char c : g) ++counts[c];
  }
  const std::vector<double> shares = learning::LessonShares(5);
  const std::string_view symbols = learning::LessonSymbols(5);
  // Each lesson symbol must appear, and no symbol from outside the lesson may appear.
  ASSERT_EQ(counts.size(), symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    EXPECT_NEAR(counts[symbols[i]] / 20000.0, shares[i], 0.01) << symbols[i];
  }
  learning::SeededRandom again(11);
  // A fresh SeededRandom with the same seed must give the same groups. Counts of zero or below
  // give no groups, and a huge count is capped at kMostGroups.
  EXPECT_EQ(learning::KochGroups(5, 4000, again), groups);
  EXPECT_TRUE(learning::KochGroups(5, 0, again).empty());
  EXPECT_TRUE(learning::KochGroups(5, -3, again).empty());
  EXPECT_EQ(learning::KochGroups(5, 1 << 30, again).size(), std::size_t{learning::kMostGroups});
}

TEST(KochCourse, ASessionHoldsOneGroupForEveryStandardWordItsTimeSends) {
  struct Case {
    double minutes;
    double characterWpm;
    double effectiveWpm;
    int groups;
  };
  const double nan = std::nan("");
  // Groups are the floor of minutes times the effective rate, with minutes kept between half a
  // minute and an hour and at least one group. For example, 1 × 7.5 gives 7, and NaN or 0 minutes
  // count as 0.5, so 0.5 × 20 gives 10.
  const Case cases[] = {
      {2, 20, 20, 40},   {1, 13, 13, 13},      {5, 18, 5, 25},  // Farnsworth: the effective rate counts
      {1.5, 25, 12, 18}, {1, 20, 7.5, 7},                       // a part group does not fit
      {0, 20, 20, 10},                                          // half a minute at the least
      {nan, 20, 20, 10}, {1000, 20, 20, 1200},                  // an hour at the most
      {0.5, 1, 1, 1},                                           // at least one group
  };
  for (const Case& c : cases) {
    EXPECT_EQ(learning::SessionGroups(c.minutes, learning::TimingAt(c.characterWpm, c.effectiveWpm)),
              c.groups)
        << c.minutes << " min at " << c.characterWpm << "/" << c.effectiveWpm;
  }
}

TEST(SymbolDisplay, ShowsProsignsInBracketsAndReadsEitherCaseBack) {
  struct Case {
    char symbol;
    std::string_view display;
  };
  const Case cases[] = {
      {'K', "K"},    {'0', "0"},    {'.', "."},     {',', ","},     {'?', "?"},
      {'/', "/"},    {'+', "[AR]"}, {'=', "[BT]"},  {'_', "[SK]"},  {'(', "[KN]"},
      {'$', "[AS]"}, {'%', "[KA]"}, {'*', "[SOS]"}, {'!', "[ERR]"}, {'\'', "\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(learning::SymbolDisplay(c.symbol), c.display);
    EXPECT_EQ(learning::SymbolFromDisplay(c.display), c.symbol) << c.display;
  }
  // Showing and then reading back must return the same character for every Koch symbol.
  for (const char c : kKochOrder) EXPECT_EQ(learning::SymbolFromDisplay(learning::SymbolDisplay(c)), c);

  struct Read {
    std::string_view display;
    std::optional<char> symbol;
  };
  // Reading ignores case but needs the exact shown form. A prosign's own character, the apostrophe
  // (shown as a double quote), an unclosed bracket, two letters, a blank and an empty string all
  // read as nothing.
  const Read reads[] = {
      {"k", 'K'},           {"[ar]", '+'},          {"[Sos]", '*'},
      {"+", std::nullopt},  // a prosign's character is not how it is shown
      {"'", std::nullopt},  {"[XX]", std::nullopt}, {"[AR", std::nullopt},
      {"KM", std::nullopt}, {"&", std::nullopt},    {"", std::nullopt},
      {" ", std::nullopt},
  };
  for (const Read& r : reads) EXPECT_EQ(learning::SymbolFromDisplay(r.display), r.symbol) << r.display;
}

}  // namespace
