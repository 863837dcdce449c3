#pragma once
// The sample timeline behind every audio back end: tone and pause requests in
// real-valued clock ticks become exact sample positions, and the samples are
// rendered on demand in small chunks. Pure and device-free, so its timing can
// be checked sample by sample.
//
// Edges never drift: within one unbroken run of requests the k-th edge lies at
// round(sum of the first k durations * rate), the fraction of a sample carried
// forward from request to request. A run breaks only when the renderer has
// gone past the end of the timeline (music played on after the Morse, or
// band conditions wrote their bed beyond it); the next request then starts a
// new run at the render position. Rendered exactly to the end, as the engine
// does without conditions, the run goes on.

#include <cstdint>
#include <deque>
#include <span>

#include "platform/sound.h"

namespace platform {

inline constexpr int kAudioSampleRate = 48000;
// Morse tones at half of full scale leave room for the music mixed over them.
inline constexpr double kMorseAmplitude = 0.5;

class SampleTimeline {
 public:
  explicit SampleTimeline(int sampleRate = kAudioSampleRate) : rate_(sampleRate) {}

  // Appends a tone of `amplitude` (0..1 of full scale) lasting `ticks`.
  void Tone(double frequencyHz, Ticks ticks, double amplitude);
  void Pause(Ticks ticks);
  // The 10 %-90 % rise (and fall) time of the raised-cosine edges of the
  // tones appended from now on; 0 brings back the default edge. A rise too
  // long for a tone is cut to half the tone, so its edges never overlap.
  void SetRise(double riseSeconds);
  // Steps of one continuous wave: each step is placed on the timeline like a
  // tone, but the phase carries over and the envelope spans the whole sweep.
  void Sweep(std::span<const SweepStep> steps, double amplitude);

  // Adds the next out.size() samples into out (so several timelines can be
  // mixed); silence where nothing is queued. Advances the render position.
  void MixInto(std::span<float> out);
  // Forgets everything not yet rendered; the next request starts a new run
  // at the render position.
  void Drop();

  std::int64_t Position() const { return position_; }
  std::int64_t End() const { return end_; }
  // Samples queued but not yet rendered.
  std::int64_t Ahead() const { return end_ > position_ ? end_ - position_ : 0; }
  bool Idle() const { return position_ >= end_; }

  // Length of the raised-cosine attack (and release) of a tone of `length`
  // samples: about 4 ms, shorter in proportion for tones under 16 ms. The
  // edges lie inside the tone, so its half-amplitude points are at
  // start + (edge - 1) / 2 and end - (edge + 1) / 2.
  static std::int64_t EdgeSamples(std::int64_t length, int sampleRate = kAudioSampleRate);
  // The whole length of an edge whose 10 %-90 % rise takes `riseSeconds`:
  // a raised cosine spends 0.59 of its length between those two points.
  static std::int64_t EdgeSamplesForRise(double riseSeconds, int sampleRate = kAudioSampleRate);

 private:
  struct Segment {
    std::int64_t start;
    std::int64_t end;
    double frequencyHz;  // 0 for silence
    double amplitude;
    // The stretch the raised-cosine edges belong to (the tone itself, or the
    // whole sweep the tone is a step of) and the phase the wave has at start.
    std::int64_t envelopeStart;
    std::int64_t envelopeEnd;
    double startPhase = 0;
    std::int64_t riseEdge = 0;  // the edge asked for with SetRise; 0 for the default
  };

  // Advances the run by `length` and returns [start, end) of the new request.
  std::pair<std::int64_t, std::int64_t> Append(Ticks length);
  float SampleAt(const Segment& segment, std::int64_t n) const;

  int rate_;
  std::int64_t position_ = 0;   // next sample to render
  std::int64_t end_ = 0;        // end of the last request
  std::int64_t runOrigin_ = 0;  // sample where the current run began
  std::int64_t riseEdge_ = 0;   // for tones appended from now on
  long double runTicks_ = 0;    // ticks requested since the run began
  std::deque<Segment> segments_;
};

}  // namespace platform
