#include "cli/drawn_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "learning/koch.h"
#include "learning/weak_pick.h"

namespace {

using learning::LearnerStats;

// How often each symbol came up, spaces aside, and how many symbols there were.
struct Counts {
  std::map<char, int> of;
  int total = 0;
  double Share(char c) const {
    const auto it = of.find(c);
    return it == of.end() ? 0.0 : static_cast<double>(it->second) / total;
  }
};
Counts Count(const std::string& text) {
  Counts counts;
  for (const char c : text) {
    if (c == ' ') continue;
    ++counts.of[c];
    ++counts.total;
  }
  return counts;
}

// Groups of five, each followed by a space, as a class test's text.
void ExpectGroupsOfFive(const std::string& text, int groups) {
  ASSERT_EQ(text.size(), static_cast<std::size_t>(groups) * 6);
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(text[i] == ' ', i % 6 == 5) << "at " << i << " of " << text;
  }
}

std::string SymbolsIn(const Counts& counts) {
  std::string symbols;
  for (const auto& [c, n] : counts.of) symbols += c;
  return symbols;
}

std::string Sorted(std::string_view s) {
  std::string sorted(s);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

TEST(KochText, LessonOneIsKAndMOnlyAndASeedDrawsItAgain) {
  const std::string text = cli::KochText(1, 40, 7);
  ExpectGroupsOfFive(text, 40);
  EXPECT_EQ(SymbolsIn(Count(text)), "KM");
  EXPECT_EQ(cli::KochText(1, 40, 7), text);
  EXPECT_NE(cli::KochText(1, 40, 8), text);
}

// The last lesson brings every prosign; they stay the trainer's symbol
// characters, which the sender sends as prosigns.
TEST(KochText, ALargerLessonDrawsAllItsSymbolsAndNoOthersNewestMostOften) {
  for (const int lesson : {12, learning::kLastLesson}) {
    const std::string text = cli::KochText(lesson, 999, 42);
    ExpectGroupsOfFive(text, 999);
    const Counts counts = Count(text);
    EXPECT_EQ(SymbolsIn(counts), Sorted(learning::LessonSymbols(lesson))) << lesson;
    const char newest = learning::NewestSymbol(lesson);
    for (const auto& [c, n] : counts.of) {
      if (c != newest) {
        EXPECT_GT(counts.of.at(newest), n) << lesson << ": " << c;
      }
    }
    EXPECT_EQ(cli::KochText(lesson, 999, 42), text);
  }
}

// A student who mostly writes U for R, knows K, M and S well, and has heard
// A only twice.
LearnerStats OftenMissesR() {
  LearnerStats stats;
  stats.symbols = {{'K', 200, 196, 400.0}, {'M', 200, 195, 420.0}, {'R', 200, 60, 900.0},
                   {'S', 200, 194, 410.0}, {'U', 200, 190, 450.0}, {'A', 2, 2, 500.0}};
  stats.confusions = {{'R', 'U', 140, 1000}, {'U', 'R', 10, 900}};
  return stats;
}

TEST(WeakText, ASymbolOftenMissedIsDrawnMoreAndEverySymbolKeepsItsShare) {
  const LearnerStats stats = OftenMissesR();
  const std::string text = cli::WeakText(stats, std::nullopt, 4000, 11);
  ExpectGroupsOfFive(text, 4000);
  const Counts counts = Count(text);
  EXPECT_EQ(SymbolsIn(counts), Sorted("KMRSUA")) << "the symbols with a record, no others";
  for (const char known : std::string("KMS")) {
    EXPECT_GT(counts.Share('R'), 2 * counts.Share(known)) << known;
    // Each symbol's share is at least the floor; 20000 draws keep a share
    // within half a point of its expected value.
    EXPECT_GT(counts.Share(known), learning::kFloorShare - 0.005) << known;
  }
  // U is what R is heard as: drilled along with it.
  EXPECT_GT(counts.Share('U'), counts.Share('K'));
  EXPECT_EQ(cli::WeakText(stats, std::nullopt, 4000, 11), text);
  EXPECT_NE(cli::WeakText(stats, std::nullopt, 4000, 12), text);
}

// With a larger set the floor is the 2 % itself: a symbol known perfectly
// among many weak ones still comes up.
TEST(WeakText, TheFloorHoldsInALargeSet) {
  LearnerStats stats;
  for (const char c : learning::LessonSymbols(39)) stats.symbols.push_back({c, 100, c == 'E' ? 100 : 20, {}});
  const Counts counts = Count(cli::WeakText(stats, std::nullopt, 4000, 3));
  ASSERT_EQ(counts.of.size(), 40u);
  // 20000 draws: a 2 % share comes out within 0.4 points of it.
  EXPECT_GT(counts.Share('E'), learning::kFloorShare - 0.004);
  EXPECT_LT(counts.Share('E'), 1.0 / 40);
}

TEST(WeakText, WithALessonItsSymbolsJoinTheRecordedOnes) {
  const std::string text = cli::WeakText(OftenMissesR(), 2, 2000, 5);
  EXPECT_EQ(SymbolsIn(Count(text)), Sorted("KMRSUA")) << "R was recorded; lesson 2 adds nothing new";
  const Counts withLesson = Count(cli::WeakText(OftenMissesR(), 9, 2000, 5));
  EXPECT_EQ(SymbolsIn(withLesson), Sorted("KMRSUAPTLO"));
}

TEST(WeakText, NoRecordsDrawsNothingWithoutALessonAndTheLessonEvenlyWithOne) {
  EXPECT_EQ(cli::WeakText({}, std::nullopt, 20, 1), "");
  const Counts counts = Count(cli::WeakText({}, 3, 2000, 1));
  EXPECT_EQ(SymbolsIn(counts), Sorted("KMRS"));
  for (const auto& [c, n] : counts.of) EXPECT_NEAR(counts.Share(c), 0.25, 0.02) << c;
}

}  // namespace
