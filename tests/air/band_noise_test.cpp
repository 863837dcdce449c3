#include "air/band_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "air/air.h"
#include "air/low_pass.h"
#include "support/spectrum.h"

namespace {

std::vector<float> Through(air::Air& effect, std::vector<float> samples) {
  effect.Process(samples);
  return samples;
}

std::vector<float> KeyedDown(double toneHz, int rate, std::size_t count, double amplitude) {
  std::vector<float> tone(count);
  for (std::size_t n = 0; n < count; ++n)
    tone[n] = static_cast<float>(amplitude *
                                 std::sin(2 * std::numbers::pi * toneHz * static_cast<double>(n) / rate));
  return tone;
}

// The SNR as a listener's receiver would measure it: the tone's power, from
// what the tone adds to the noise of the same seed, over the noise power in
// a brick-wall band of the width asked for, centred on the tone.
TEST(BandNoise, TheMeasuredSnrInTheBandIsTheOneAskedFor) {
  struct Case {
    double snrDb;
    double bandwidthHz;
    double toneHz;
    int rate;
  };
  const Case cases[] = {
      {-5, 500, 550, 48000}, {0, 500, 550, 48000},   {10, 500, 550, 48000},
      {0, 250, 700, 8000},   {-5, 1800, 999, 44100}, {10, 500, 300, 48000},
  };
  constexpr std::size_t kCount = std::size_t{1} << 18;
  std::uint64_t seed = 12345;
  for (const Case& c : cases) {
    air::BandConditions conditions;
    conditions.snrDb = c.snrDb;
    conditions.bandwidthHz = c.bandwidthHz;
    conditions.toneHz = c.toneHz;
    conditions.sampleRate = c.rate;
    conditions.seed = seed++;
    air::Air quiet(conditions);
    air::Air keyed(conditions);
    const std::vector<float> noise = Through(quiet, std::vector<float>(kCount, 0.0f));
    const std::vector<float> both = Through(keyed, KeyedDown(c.toneHz, c.rate, kCount, 0.5));
    double tonePower = 0;
    for (std::size_t n = 0; n < kCount; ++n) tonePower += std::pow(both[n] - noise[n], 2);
    tonePower /= kCount;
    const support::PowerSpectrum spectrum(noise, c.rate);
    const double inBand = spectrum.Between(c.toneHz - c.bandwidthHz / 2, c.toneHz + c.bandwidthHz / 2);
    EXPECT_NEAR(10 * std::log10(tonePower / inBand), c.snrDb, 0.5)
        << c.snrDb << " dB in " << c.bandwidthHz << " Hz at " << c.toneHz << " Hz, " << c.rate;
    // Flat across the band: its two halves hold the same power, and the
    // skirts outside it little.
    const double low = spectrum.Between(c.toneHz - c.bandwidthHz / 2, c.toneHz);
    EXPECT_NEAR(10 * std::log10(low / (inBand - low)), 0, 0.5)
        << c.snrDb << " dB, " << c.bandwidthHz << " Hz";
    EXPECT_LT(spectrum.Total() - inBand, 0.1 * inBand) << c.snrDb << " dB, " << c.bandwidthHz << " Hz";
  }
}

TEST(LowPass, ItsCutoffIsThreeDecibelsDownAtAnyRate) {
  struct Case {
    int order;
    double cutoffHz;
    double rate;
  };
  const Case cases[] = {{8, 250, 48000}, {8, 1000, 8000}, {4, 0.5, 32}, {2, 3000, 44100}};
  for (const Case& c : cases) {
    const air::LowPass filter(c.order, c.cutoffHz, c.rate);
    EXPECT_NEAR(filter.PowerGainAt(0), 1, 1e-9) << c.cutoffHz;
    EXPECT_NEAR(filter.PowerGainAt(c.cutoffHz), 0.5, 1e-6) << c.cutoffHz;
    // An octave up, at least 6 dB down for each order.
    EXPECT_LT(10 * std::log10(filter.PowerGainAt(2 * c.cutoffHz)), -6.02 * c.order + 1.5) << c.cutoffHz;
  }
}

}  // namespace
