#include "air/band_noise.h"

#include <cmath>
#include <numbers>

namespace air {
namespace {

constexpr int kFilterOrder = 8;
// The carrier is set back on the unit circle this often, so rounding never
// builds up into a change of level.
constexpr long kRenormaliseEvery = 4096;

}  // namespace

BandNoise::BandNoise(double centreHz, double bandwidthHz, int sampleRate, double noisePower,
                     std::uint64_t seed)
    : gauss_(seed), inPhase_(kFilterOrder, bandwidthHz / 2, sampleRate), quadrature_(inPhase_) {
  // I cos - Q sin has the variance of I alone: white_^2 times the filter's
  // white-noise gain. The band holds ShareWithin of it.
  const double gain = inPhase_.WhiteNoiseGain();
  totalPower_ = noisePower / inPhase_.ShareWithin(bandwidthHz / 2);
  white_ = std::sqrt(totalPower_ / gain);
  unitExcitation_ = 1.0 / std::sqrt(gain);
  const double step = 2 * std::numbers::pi * centreHz / sampleRate;
  stepCos_ = std::cos(step);
  stepSin_ = std::sin(step);
}

double BandNoise::Next(Excitation extra) {
  double i = extra.inPhase;
  double q = extra.quadrature;
  if (white_ > 0) {
    i += white_ * gauss_.Next();
    q += white_ * gauss_.Next();
  }
  const double out = inPhase_.Next(i) * cos_ - quadrature_.Next(q) * sin_;
  const double c = cos_ * stepCos_ - sin_ * stepSin_;
  sin_ = sin_ * stepCos_ + cos_ * stepSin_;
  cos_ = c;
  if (++turns_ == kRenormaliseEvery) {
    const double length = std::sqrt(cos_ * cos_ + sin_ * sin_);
    cos_ /= length;
    sin_ /= length;
    turns_ = 0;
  }
  return out;
}

}  // namespace air
