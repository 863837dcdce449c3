#pragma once
// Rayleigh fading, the way a signal fades when it comes by several paths of
// the ionosphere at once: complex Gaussian noise through a low-pass whose
// -3 dB cutoff is the fading bandwidth, its magnitude the gain. The mean
// power gain is 1, so fading moves the signal about its level without
// changing it on average; the power is exponentially distributed, so it
// spends 1 - e^-0.1 (9.5 %) of the time 10 dB or more below the mean.
//
// The filter runs at a control rate of 64 times the bandwidth, where a
// cutoff of 0.05 Hz is no hardship for a second-order section, and the gain
// is interpolated in between (in I and Q, so it passes through a deep fade
// as the real thing does). It starts already in its stationary state.

#include <cstdint>

#include "air/gaussian.h"
#include "air/low_pass.h"

namespace air {

class RayleighFading {
 public:
  RayleighFading(double bandwidthHz, int sampleRate, std::uint64_t seed);

  // The gain for the next sample.
  double Next();

 private:
  void Step();

  GaussianSource gauss_;
  LowPass inPhase_;
  LowPass quadrature_;
  double scale_ = 1;  // brings the mean power to 1
  long stepSamples_ = 1;
  long at_ = 0;  // samples since the last control point
  double i0_ = 0, q0_ = 0, i1_ = 0, q1_ = 0;
};

}  // namespace air
