#include "air/air.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <regex>
#include <vector>

#include "air/traffic.h"
#include "core/tables.h"
#include "learning/random_source.h"
#include "support/spectrum.h"

namespace {

// A second of samples at the rate these tests use.
constexpr std::size_t kSecond = 8000;

// Morse at the trainer's level: a dit-length tone every so often, so the
// wanted signal comes and goes as in a text.
std::vector<float> Keying(double toneHz, int rate, std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t n = 0; n < count; ++n) {
    const bool keyed = (n / static_cast<std::size_t>(rate / 20)) % 3 == 0;
    if (keyed)
      samples[n] =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * toneHz * static_cast<double>(n) / rate));
  }
  return samples;
}

air::BandConditions Everything(std::uint64_t seed) {
  air::BandConditions c;
  c.snrDb = 0;
  c.qsbHz = 0.5;
  c.flutterHz = 10;
  c.qrmStations = 3;
  c.qrnPerSecond = 2;
  c.seed = seed;
  c.sampleRate = 8000;
  c.toneHz = 600;
  return c;
}

std::vector<float> Heard(const air::BandConditions& conditions, std::vector<float> samples,
                         const std::vector<std::size_t>& blocks) {
  air::Air effect(conditions);
  std::span<float> rest(samples);
  for (std::size_t i = 0; !rest.empty(); ++i) {
    const std::size_t size = std::min(rest.size(), blocks[i % blocks.size()]);
    effect.Process(rest.first(size));
    rest = rest.subspan(size);
  }
  return samples;
}

TEST(Air, NoConditionNoEffect) {
  air::BandConditions none;
  none.seed = 5;
  none.bandwidthHz = 300;
  EXPECT_EQ(air::MakeAir(none), nullptr);
  air::BandConditions some = none;
  some.qrnPerSecond = 1;
  EXPECT_NE(air::MakeAir(some), nullptr);
}

// A file rendered a piece at a time and a live engine's blocks of any size
// hear the same band.
TEST(Air, TheSameSeedGivesTheSameSamplesWhateverTheBlocks) {
  const std::vector<float> morse = Keying(600, 8000, kSecond * 20);
  const std::vector<float> whole = Heard(Everything(7), morse, {morse.size()});
  EXPECT_EQ(Heard(Everything(7), morse, {1, 4096, 7, 333, 1024, 1025}), whole);
  EXPECT_EQ(Heard(Everything(7), morse, {240}), whole);
  const std::vector<float> other = Heard(Everything(8), morse, {morse.size()});
  EXPECT_NE(other, whole);
  // Each condition draws from its own stream: another condition beside it
  // leaves its draws alone, so its part is not a copy of another seed's.
  EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](float x) { return x != 0; }),
            static_cast<long>(whole.size()) * 9 / 10);
}

// The level plan: under the worst conditions and full Morse the sum stays
// inside full scale, and a quiet band leaves the signal at its level.
TEST(Air, NeverClipsAndNeverAmplifies) {
  struct Case {
    const char* name;
    air::BandConditions conditions;
    double gain;  // 0: only below 1
  };
  air::BandConditions worst = Everything(3);
  worst.snrDb = -20;
  worst.qrmStations = 9;
  worst.qrnPerSecond = 20;
  worst.qsbHz = 1;
  worst.flutterHz = 30;
  worst.bandwidthHz = 1000;
  air::BandConditions quiet;
  quiet.snrDb = 40;
  quiet.sampleRate = 8000;
  quiet.toneHz = 600;
  air::BandConditions faded = quiet;
  faded.snrDb.reset();
  faded.qsbHz = 0.2;
  const Case cases[] = {{"the worst", worst, 0}, {"a quiet band", quiet, 1}, {"QSB alone", faded, 0.9}};
  for (const Case& c : cases) {
    air::Air effect(c.conditions);
    if (c.gain > 0) {
      EXPECT_DOUBLE_EQ(effect.Gain(), c.gain) << c.name;
    } else {
      EXPECT_LT(effect.Gain(), 1) << c.name;
    }
    std::vector<float> samples = Keying(600, 8000, kSecond * 60);
    std::fill_n(samples.begin(), kSecond * 20, 0.0f);
    for (std::size_t n = kSecond * 20; n < kSecond * 40; ++n)
      samples[n] =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 600 * static_cast<double>(n) / 8000));
    effect.Process(samples);
    float peak = 0;
    for (const float x : samples) peak = std::max(peak, std::fabs(x));
    EXPECT_LT(peak, 1.0f) << c.name;
  }
}

TEST(Air, TheSoftLimitBendsAboveTheKneeOnly) {
  EXPECT_EQ(air::SoftLimit(0.5), 0.5f);
  EXPECT_EQ(air::SoftLimit(-0.9), -0.9f);
  EXPECT_GT(air::SoftLimit(0.95), 0.9f);
  EXPECT_LT(air::SoftLimit(0.95), 0.95f);
  EXPECT_LT(air::SoftLimit(50), 1.0f);
  EXPECT_EQ(air::SoftLimit(-50), -air::SoftLimit(50));
  // No step at the knee.
  EXPECT_NEAR(air::SoftLimit(0.9001), 0.9001f, 1e-6);
}

// Each station is heard at its own offset: the spectrum of the band with
// stations only is centred on each one's tone around it, and nearly all the
// sound is near them.
TEST(Air, EachStationIsHeardAtItsOwnOffset) {
  struct Case {
    int stations;
    double bandwidthHz;
    std::uint64_t seed;
  };
  const Case cases[] = {{3, 500, 1}, {1, 250, 2}, {6, 1000, 3}};
  for (const Case& c : cases) {
    air::BandConditions conditions;
    conditions.qrmStations = c.stations;
    conditions.bandwidthHz = c.bandwidthHz;
    conditions.seed = c.seed;
    conditions.sampleRate = 8000;
    conditions.toneHz = 700;
    air::Air effect(conditions);
    const std::vector<air::StationPlan> plans = effect.Stations();
    ASSERT_EQ(plans.size(), static_cast<std::size_t>(c.stations));
    std::vector<float> band(kSecond * 60, 0.0f);
    effect.Process(band);
    const support::PowerSpectrum spectrum(band, 8000);
    const double all = spectrum.Total();
    ASSERT_GT(all, 0) << c.stations;
    double near = 0;
    for (const air::StationPlan& plan : plans) {
      const double hz = conditions.toneHz + plan.offsetHz;
      EXPECT_GE(std::fabs(plan.offsetHz), c.bandwidthHz / 8) << hz;
      EXPECT_LE(std::fabs(plan.offsetHz), 0.45 * c.bandwidthHz) << hz;
      EXPECT_GT(spectrum.Between(hz - 2, hz + 2), 1e-3 * all) << hz;
      EXPECT_NEAR(spectrum.CentreBetween(hz - 8, hz + 8), hz, 1) << hz;
      near += spectrum.Between(hz - 25, hz + 25);
    }
    EXPECT_GT(near / all, 0.9) << c.stations;
  }
}

TEST(Air, TheBedFadesInAndOutAndTheSignalStays) {
  air::BandConditions conditions;
  conditions.snrDb = 0;
  conditions.sampleRate = 8000;
  conditions.toneHz = 600;
  conditions.fadeInSeconds = 1;
  air::Air effect(conditions);
  std::vector<float> start(800, 0.0f);
  effect.Process(start);
  float early = 0;
  for (const float x : start) early = std::max(early, std::fabs(x));
  EXPECT_LT(early, 0.05f) << "the first 100 ms of a one-second fade-in";
  std::vector<float> middle(kSecond * 2, 0.0f);
  effect.Process(middle);
  EXPECT_FALSE(effect.Faded());
  effect.FadeOut();
  std::vector<float> end(static_cast<std::size_t>(8000 * air::kFadeOutSeconds), 0.25f);
  effect.Process(end);
  EXPECT_TRUE(effect.Faded());
  std::vector<float> after(1000, 0.25f);
  effect.Process(after);
  for (const float x : after) ASSERT_EQ(x, static_cast<float>(effect.Gain() * 0.25)) << "the signal alone";
}

TEST(Traffic, OversHoldACallInSymbolsTheTrainerSends) {
  const core::Tables tables = core::FilledTables();
  learning::SeededRandom random(11);
  const std::regex call("[0-9A-Z/]*[0-9][A-Z/]*");
  for (int i = 0; i < 200; ++i) {
    const std::string over = air::NextOverText(random);
    EXPECT_EQ(over.find_first_of("[]"), std::string::npos) << "a prosign left in brackets: " << over;
    EXPECT_TRUE(std::regex_search(over, call)) << over;
    for (const char c : over) {
      if (c == ' ') continue;
      EXPECT_FALSE(core::FindPattern(tables, c).empty()) << over;
    }
  }
}

}  // namespace
