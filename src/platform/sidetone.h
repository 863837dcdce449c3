#pragma once
// The tone of a key held down: it starts when the key goes down and ends when
// it comes up, so its length is not known while it sounds, unlike a queued
// tone. Pure and device-free: the audio engine mixes it into what it writes,
// a few milliseconds at a time.
//
// Both edges are the same raised cosine as a queued tone's (about 4 ms), run
// sample by sample from wherever the envelope stands: a key released during
// the attack fades from there, and one pressed again during the release
// swells from there, so no edge ever jumps and nothing clicks. A tone that
// starts from silence starts at phase zero.

#include <cstdint>
#include <span>

#include "platform/audio_timeline.h"

namespace platform {

class Sidetone {
 public:
  explicit Sidetone(int sampleRate = kAudioSampleRate);

  // The key went down: the tone swells in (or on, at the new pitch).
  void KeyDown(double frequencyHz);
  // The key came up: the tone fades out over one edge.
  void KeyUp();

  bool Keyed() const { return keyed_; }
  // Keyed, or not yet faded out.
  bool Sounding() const { return keyed_ || level_ > 0; }
  // Samples until a released tone is silent; 0 while keyed or silent.
  std::int64_t ReleaseLeft() const { return keyed_ ? 0 : level_; }

  // Adds the next out.size() samples of the tone at `amplitude` into out.
  void MixInto(std::span<float> out, double amplitude);

  // Goes back `samples` of those rendered since the key last went down, as
  // if they had not been: the tone rendered ahead of a release that came
  // sooner is made again from the release on. Returns how many it went
  // back (no more than were rendered keyed since that press).
  std::int64_t Rewind(std::int64_t samples);
  // Silent at once, as when the sound in the device was thrown away.
  void Silence();

 private:
  int rate_;
  std::int64_t edge_;   // samples of one edge
  std::int64_t level_;  // 0 (silent) to edge_ (full): where the envelope stands
  bool keyed_ = false;
  double frequencyHz_ = 0;
  double phase_ = 0;  // radians, kept in [0, 2 pi)
  // Since the key last went down: where the envelope stood then, and the
  // samples rendered keyed.
  std::int64_t levelAtDown_ = 0;
  std::int64_t keyedSamples_ = 0;
};

}  // namespace platform
