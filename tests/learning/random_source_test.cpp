#include "learning/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using learning::SeededRandom;

// The engine's output is fixed by the standard: the first value from the
// default seed, and the 10000th, which the standard itself names. A library
// that gave others would give every student other drills from the same seed.
TEST(SeededRandom, GivesTheStandardEnginesOutput) {
  SeededRandom first(5489);
  EXPECT_EQ(first.Bits(), 14514284786278117030ULL);
  SeededRandom tenThousandth(5489);
  std::uint64_t bits = 0;
  for (int i = 0; i < 10000; ++i) bits = tenThousandth.Bits();
  EXPECT_EQ(bits, 9981545732273789042ULL);
}

// The mappings to ranges and weights are not the standard's but SeededRandom's
// own, so they are pinned to the engine's first value too: a change to them
// changes what every stored seed draws.
TEST(SeededRandom, MapsTheEngineOutputTheDocumentedWay) {
  constexpr std::uint64_t kFirst = 14514284786278117030ULL;
  EXPECT_EQ(SeededRandom(5489).Below(10), kFirst % 10);
  EXPECT_EQ(SeededRandom(5489).Below(1000), kFirst % 1000);
  EXPECT_EQ(SeededRandom(5489).Unit(), static_cast<double>(kFirst >> 11) / 9007199254740992.0);
  // Weights as units of a 2^40 whole: the first draw falls at 0.113 of it,
  // past a first weight of a tenth and short of one of a fifth.
  constexpr std::uint64_t kAt = kFirst % (std::uint64_t{1} << 40);
  ASSERT_EQ(kAt, 124402445990u);
  EXPECT_EQ(SeededRandom(5489).Weighted(std::vector<double>{1, 9}), 1u);
  EXPECT_EQ(SeededRandom(5489).Weighted(std::vector<double>{2, 8}), 0u);
  EXPECT_EQ(SeededRandom(5489).Weighted(std::vector<double>{0, 1, 9}), 2u);
}

TEST(SeededRandom, StaysInRange) {
  SeededRandom random(1);
  EXPECT_EQ(random.Below(0), 0u);
  EXPECT_EQ(random.Below(1), 0u);
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 3 * 2;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LT(random.Below(7), 7u);
    EXPECT_LT(random.Below(huge), huge);
    const double u = random.Unit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

TEST(SeededRandom, BelowSpreadsEvenly) {
  SeededRandom random(2);
  std::array<int, 6> counts{};
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) ++counts[random.Below(6)];
  for (const int c : counts) EXPECT_NEAR(c, kDraws / 6.0, 400);
}

TEST(SeededRandom, WeightedDrawsInProportionAndNeverAWeightlessIndex) {
  struct Case {
    std::vector<double> weights;
    std::vector<double> shares;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{1, 3}, {0.25, 0.75}},         {{0, 1, 0}, {0, 1, 0}}, {{-5, 2, 2}, {0, 0.5, 0.5}}, {{nan, 1}, {0, 1}},
      {{0, 0}, {0.5, 0.5}},  // nothing weighs: even
      {{1e-300, 1e-300}, {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    SeededRandom random(3);
    std::vector<int> counts(c.weights.size());
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) ++counts[random.Weighted(c.weights)];
    for (std::size_t i = 0; i < counts.size(); ++i) {
      EXPECT_NEAR(counts[i] / double{kDraws}, c.shares[i], 0.015)
          << "index " << i << " of case " << c.weights.size();
      if (c.shares[i] == 0) {
        EXPECT_EQ(counts[i], 0);
      }
    }
  }
  SeededRandom random(3);
  EXPECT_EQ(random.Weighted({}), 0u);
}

}  // namespace
