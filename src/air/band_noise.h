#pragma once
// The noise a receiver lets through: complex Gaussian noise at 0 Hz through
// a Butterworth low-pass of half the bandwidth (order 8), moved up to the
// tone, so the band it fills is flat and centred on the tone and its skirts
// fall 48 dB an octave outside. Its level is set by the share of its power
// the filter leaves inside the rectangular band (computed from the filter's
// own response), so the noise power inside the band is what the SNR asks
// for, to a hundredth of a dB, however round the band's shoulders.
//
// Whatever else comes in from the antenna (static) is added before the
// filter, so it rings in the receiver's passband as it would on the air.

#include <cstdint>

#include "air/gaussian.h"
#include "air/low_pass.h"

namespace air {

struct Excitation {
  double inPhase = 0;
  double quadrature = 0;
};

class BandNoise {
 public:
  // `noisePower` is the power wanted inside the band (0 for none, when only
  // the excitation passes).
  BandNoise(double centreHz, double bandwidthHz, int sampleRate, double noisePower, std::uint64_t seed);

  // The next sample, with `extra` added to the noise before the filter.
  double Next(Excitation extra = {});

  // The scale of an excitation whose variance, through the filter, comes
  // out as 1 (on the real signal).
  double ExcitationForUnitPower() const { return unitExcitation_; }
  // The whole noise power, inside the band and on its skirts.
  double TotalNoisePower() const { return totalPower_; }

 private:
  GaussianSource gauss_;
  LowPass inPhase_;
  LowPass quadrature_;
  double white_ = 0;  // the noise's scale before the filter
  double unitExcitation_ = 1;
  double totalPower_ = 0;
  // The carrier at the centre, turned by one sample each step.
  double cos_ = 1, sin_ = 0, stepCos_ = 1, stepSin_ = 0;
  long turns_ = 0;
};

}  // namespace air
