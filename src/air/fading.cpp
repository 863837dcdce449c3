#include "air/fading.h"

#include <algorithm>
#include <cmath>

namespace air {
namespace {

constexpr double kControlPerCutoff = 64;
constexpr int kFilterOrder = 4;
// Cutoff periods run before the first sample, so the start is as faded as
// any other moment.
constexpr double kSettlePeriods = 20;

long StepSamples(double bandwidthHz, int sampleRate) {
  return std::max(1L, std::lround(sampleRate / (kControlPerCutoff * bandwidthHz)));
}

}  // namespace

RayleighFading::RayleighFading(double bandwidthHz, int sampleRate, std::uint64_t seed)
    : gauss_(seed),
      inPhase_(kFilterOrder, bandwidthHz,
               static_cast<double>(sampleRate) / static_cast<double>(StepSamples(bandwidthHz, sampleRate))),
      quadrature_(inPhase_),
      stepSamples_(StepSamples(bandwidthHz, sampleRate)) {
  // I and Q each have the filter's white-noise gain as variance.
  scale_ = 1.0 / std::sqrt(2.0 * inPhase_.WhiteNoiseGain());
  const auto settle = static_cast<long>(kSettlePeriods * kControlPerCutoff);
  for (long n = 0; n < settle; ++n) Step();
  Step();
}

void RayleighFading::Step() {
  i0_ = i1_;
  q0_ = q1_;
  i1_ = inPhase_.Next(gauss_.Next()) * scale_;
  q1_ = quadrature_.Next(gauss_.Next()) * scale_;
}

double RayleighFading::Next() {
  if (at_ == stepSamples_) {
    Step();
    at_ = 0;
  }
  const double t = static_cast<double>(at_++) / static_cast<double>(stepSamples_);
  const double i = i0_ + (i1_ - i0_) * t;
  const double q = q0_ + (q1_ - q0_) * t;
  return std::sqrt(i * i + q * q);
}

}  // namespace air
