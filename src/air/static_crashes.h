#pragma once
// Static from lightning: crashes at random moments, as a Poisson process of
// the rate asked for (the waits between them exponential, each independent of
// the last). Two kinds, as a receiver hears them: most are clicks, a burst of
// well under a millisecond that the receiver's filter turns into a short
// ringing tick; the rest are crashes of 5 to 60 ms that decay away. Each
// crash has its own strength, from the signal's level to 10 dB over it.
//
// What comes out is the excitation before the receiver's filter, as complex
// noise under a decaying envelope; BandNoise filters it with the band noise.

#include <cstdint>

#include "air/band_noise.h"
#include "air/gaussian.h"

namespace air {

class StaticCrashes {
 public:
  // `unitExcitation` is the excitation that the filter turns into power 1
  // (BandNoise::ExcitationForUnitPower); `signalAmplitude` the wanted tone's
  // peak, which the crashes' strengths are measured from.
  StaticCrashes(double perSecond, int sampleRate, double bandwidthHz, double unitExcitation,
                double signalAmplitude, std::uint64_t seed);

  Excitation Next();

 private:
  void Start();

  GaussianSource gauss_;
  double perSecond_;
  double sampleRate_;
  double bandwidthHz_;
  double unitExcitation_;
  double signalAmplitude_;
  long untilNext_ = 0;  // samples before the next crash starts
  double envelope_ = 0;
  double decay_ = 0;  // the envelope's factor per sample
  double floor_ = 0;  // where a crash counts as over
};

}  // namespace air
