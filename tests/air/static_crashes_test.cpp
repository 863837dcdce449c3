#include "air/static_crashes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The crashes come as a Poisson process: as many as the rate says, within
// its spread, at waits as irregular as an exponential's (their standard
// deviation about their mean, where a regular train would have none).
TEST(StaticCrashes, ComeAtTheirRateAtRandom) {
  struct Case {
    double perSecond;
    double seconds;
  };
  const Case cases[] = {{0.5, 400}, {2, 100}, {0.1, 2000}};
  constexpr int kRate = 8000;
  for (const Case& c : cases) {
    air::StaticCrashes crashes(c.perSecond, kRate, 500, 1, 0.5, 77);
    std::vector<double> starts;
    bool on = false;
    const auto count = static_cast<long>(c.seconds * kRate);
    for (long n = 0; n < count; ++n) {
      const air::Excitation e = crashes.Next();
      const bool now = e.inPhase != 0 || e.quadrature != 0;
      if (now && !on) starts.push_back(static_cast<double>(n) / kRate);
      on = now;
    }
    // Crashes that overlap are heard as one: a few per cent at these rates.
    const double expected = c.perSecond * c.seconds;
    EXPECT_NEAR(static_cast<double>(starts.size()), expected, 4 * std::sqrt(expected)) << c.perSecond;
    double sum = 0, squares = 0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
      const double wait = starts[i] - starts[i - 1];
      sum += wait;
      squares += wait * wait;
    }
    const double waits = static_cast<double>(starts.size() - 1);
    const double mean = sum / waits;
    EXPECT_NEAR(std::sqrt(squares / waits - mean * mean) / mean, 1, 0.25) << c.perSecond;
  }
}

}  // namespace
