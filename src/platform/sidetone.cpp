/*
 * Renders the tone of a held key sample by sample. KeyDown and KeyUp only set flags; MixInto moves
 * a level counter one step per sample toward edge_ or 0 and turns it into a raised-cosine gain on
 * a running sine phase. Rewind recomputes the level from the level at the press plus the samples
 * still counted as keyed, and winds the phase back by the same count.
 */
#include "platform/sidetone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform {

Sidetone::Sidetone(int sampleRate)
    : rate_(sampleRate),
      edge_(SampleTimeline::EdgeSamples(std::numeric_limits<std::int64_t>::max() / 8, sampleRate)),
      level_(0) {}

void Sidetone::KeyDown(double frequencyHz) {
  if (!(frequencyHz > 0) || !std::isfinite(frequencyHz)) return;
  // Pressed again mid-release, the phase runs on, so the wave does not jump.
  if (level_ == 0) phase_ = 0;
  // A press while keyed only changes pitch, keeping the press point for Rewind.
  if (!keyed_) {
    levelAtDown_ = level_;
    keyedSamples_ = 0;
  }
  frequencyHz_ = frequencyHz;
  keyed_ = true;
}

void Sidetone::KeyUp() { keyed_ = false; }

void Sidetone::MixInto(std::span<float> out, double amplitude) {
  const double step = 2 * std::numbers::pi * frequencyHz_ / rate_;
  for (float& sample : out) {
    if (keyed_) {
      if (level_ < edge_) ++level_;
      ++keyedSamples_;
    } else if (level_ > 0) {
      --level_;
    } else {
      return;  // silent: nothing more to add
    }
    // Level 0 gives gain 0 and edge_ gives 1; at half of edge_ the gain is 0.5.
    const double gain = edge_ > 0 ? 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(level_) /
                                                         static_cast<double>(edge_))
                                  : 1.0;
    sample += static_cast<float>(amplitude * gain * std::sin(phase_));
    phase_ += step;
    if (phase_ >= 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
  }
}

std::int64_t Sidetone::Rewind(std::int64_t samples) {
  const std::int64_t back = std::clamp<std::int64_t>(samples, 0, keyedSamples_);
  keyedSamples_ -= back;
  // Pressed at level 10 with edge_ 176 and 300 keyed samples, rewinding 200 leaves 100 and level
  // min(176, 110) = 110.
  level_ = std::min(edge_, levelAtDown_ + keyedSamples_);
  const double twoPi = 2 * std::numbers::pi;
  phase_ = std::fmod(phase_ - static_cast<double>(back) * twoPi * frequencyHz_ / rate_, twoPi);
  if (phase_ < 0) phase_ += twoPi;
  return back;
}

void Sidetone::Silence() {
  keyed_ = false;
  level_ = 0;
  keyedSamples_ = 0;
}

}  // namespace platform
