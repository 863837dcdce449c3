#include "air/low_pass.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace air {
namespace {

// The impulse response is followed this many cutoff periods; the slowest
// section (order 12, Q about 3.8) has decayed below 1e-12 of its start by then.
constexpr double kImpulsePeriods = 400;
// Simpson's rule over the band, in this many steps.
constexpr int kBandSteps = 4000;

}  // namespace

LowPass::LowPass(int order, double cutoffHz, double sampleRate) : sampleRate_(sampleRate) {
  const double k = std::tan(std::numbers::pi * cutoffHz / sampleRate);
  for (int i = 1; i <= order / 2; ++i) {
    // The Q of the i-th pole pair of the analogue prototype.
    const double q = 1.0 / (2.0 * std::cos(std::numbers::pi * (2 * i - 1) / (2.0 * order)));
    const double norm = 1.0 / (1.0 + k / q + k * k);
    const double b0 = k * k * norm;
    sections_.push_back({b0, 2 * b0, b0, 2 * (k * k - 1) * norm, (1 - k / q + k * k) * norm});
  }
  LowPass impulse = *this;
  const auto samples = static_cast<long>(std::ceil(kImpulsePeriods * sampleRate / cutoffHz));
  for (long n = 0; n < samples; ++n) {
    const double y = impulse.Next(n == 0 ? 1.0 : 0.0);
    whiteNoiseGain_ += y * y;
  }
}

double LowPass::Next(double x) {
  // Transposed direct form II: the state stays small beside the signal.
  for (Section& s : sections_) {
    const double y = s.b0 * x + s.z1;
    s.z1 = s.b1 * x - s.a1 * y + s.z2;
    s.z2 = s.b2 * x - s.a2 * y;
    x = y;
  }
  return x;
}

double LowPass::PowerGainAt(double hz) const {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / sampleRate_);
  const std::complex<double> z2 = z1 * z1;
  double gain = 1;
  for (const Section& s : sections_) {
    gain *= std::norm(s.b0 + s.b1 * z1 + s.b2 * z2) / std::norm(1.0 + s.a1 * z1 + s.a2 * z2);
  }
  return gain;
}

double LowPass::ShareWithin(double hz) const {
  // White noise of variance 1 has a density of 1 / rate per hertz over
  // (-rate/2, rate/2); the band holds twice the integral from 0 to hz.
  const double step = hz / kBandSteps;
  double sum = PowerGainAt(0) + PowerGainAt(hz);
  for (int i = 1; i < kBandSteps; ++i) sum += (i % 2 == 1 ? 4 : 2) * PowerGainAt(i * step);
  const double integral = sum * step / 3;
  return 2 * integral / sampleRate_ / whiteNoiseGain_;
}

}  // namespace air
