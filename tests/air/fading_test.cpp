#include "air/fading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/spectrum.h"

namespace {

// Rayleigh statistics: the power exponentially distributed about a mean of
// 1, so 1 - e^-0.1 = 9.5 % of the time 10 dB or more down; and the fading at
// its bandwidth, not faster (little of the power's fluctuation above five
// times it) nor much slower (most of it between a fifth and twice it).
TEST(RayleighFading, FadesAsRayleighAtItsBandwidth) {
  struct Case {
    double bandwidthHz;
    double seconds;
    int rate;
    int everyNth;  // the power envelope is looked at this often
    std::uint64_t seed;
  };
  const Case cases[] = {
      {0.5, 600, 8000, 160, 1},                           // QSB over ten minutes
      {0.05, 3000, 8000, 1600, 2},                        // the slowest QSB
      {1, 600, 48000, 480, 3},     {10, 60, 8000, 8, 4},  // flutter
      {30, 60, 48000, 160, 5},
  };
  for (const Case& c : cases) {
    air::RayleighFading fading(c.bandwidthHz, c.rate, c.seed);
    const auto count = static_cast<long>(c.seconds * c.rate);
    const auto samples = static_cast<double>(count);
    long below = 0;
    double power = 0;
    std::vector<double> envelope;
    for (long n = 0; n < count; ++n) {
      const double gain = fading.Next();
      power += gain * gain;
      if (gain * gain < 0.1) ++below;
      if (n % c.everyNth == 0) envelope.push_back(gain * gain);
    }
    EXPECT_NEAR(power / samples, 1, 0.15) << c.bandwidthHz << " Hz: the mean power kept";
    EXPECT_NEAR(100.0 * static_cast<double>(below) / samples, 9.5, 3)
        << c.bandwidthHz << " Hz: time 10 dB down";

    double mean = 0;
    for (const double p : envelope) mean += p;
    mean /= static_cast<double>(envelope.size());
    std::vector<float> centred;
    for (const double p : envelope) centred.push_back(static_cast<float>(p - mean));
    const double lookRate = static_cast<double>(c.rate) / c.everyNth;
    const support::PowerSpectrum spectrum(centred, lookRate);
    const double all = spectrum.Total();
    EXPECT_LE(spectrum.Between(5 * c.bandwidthHz, lookRate) / all, 0.3) << c.bandwidthHz << " Hz";
    EXPECT_GE(spectrum.Between(c.bandwidthHz / 5, 2 * c.bandwidthHz) / all, 0.5) << c.bandwidthHz << " Hz";
  }
}

TEST(RayleighFading, TheSameSeedFadesTheSameWay) {
  air::RayleighFading a(0.3, 8000, 9), b(0.3, 8000, 9), c(0.3, 8000, 10);
  bool differs = false;
  for (int n = 0; n < 80000; ++n) {
    const double x = a.Next();
    ASSERT_EQ(x, b.Next()) << n;
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
