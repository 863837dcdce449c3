#pragma once
// A Butterworth low-pass as a cascade of second-order sections, made by the
// bilinear transform with the cutoff prewarped, so its -3 dB point is the one
// asked for at any sample rate. Butterworth because it is flat in the band:
// noise through it is level across the receiver's passband, and a fading
// gain through it has no favoured rate.

#include <vector>

namespace air {

class LowPass {
 public:
  // `order` is even, 2 to 12; `cutoffHz` below half of `sampleRate`.
  LowPass(int order, double cutoffHz, double sampleRate);

  double Next(double x);

  // The output's variance for an input of variance 1 and no correlation
  // from sample to sample: the sum of the squared impulse response.
  double WhiteNoiseGain() const { return whiteNoiseGain_; }
  // The power gain |H|^2 at `hz`.
  double PowerGainAt(double hz) const;
  // The share of the output's power, for white input, that lies within
  // `hz` of 0 Hz (on both sides): what a rectangular band of twice `hz`
  // around the centre holds.
  double ShareWithin(double hz) const;

 private:
  struct Section {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
  };
  std::vector<Section> sections_;
  double sampleRate_;
  double whiteNoiseGain_ = 0;
};

}  // namespace air
