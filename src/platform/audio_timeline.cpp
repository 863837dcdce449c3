/*
 * Turns tick-length tone, pause and sweep requests into segments with exact sample bounds and
 * renders them on demand. Append is the only place ticks become samples. Tone, Pause and Sweep
 * push its results as Segment records onto a deque that stays in start order. MixInto consumes
 * that deque from the front through SampleAt, and Drop empties it.
 */
#include "platform/audio_timeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/sound.h"

namespace platform {

std::int64_t SampleTimeline::EdgeSamples(std::int64_t length, int sampleRate) {
  const auto full = static_cast<std::int64_t>(std::llround(0.004 * sampleRate));
  // At 48000 Hz the full edge is 192 samples, and a 400-sample tone gets min(192, 100) = 100.
  return std::min(full, length / 4);
}

std::int64_t SampleTimeline::EdgeSamplesForRise(double riseSeconds, int sampleRate) {
  // The gain 0.5 - 0.5 cos(pi x) passes 10 % at x = acos(0.8) / pi and 90 %
  // at 1 - that.
  const double riseShare = 1 - 2 * std::acos(0.8) / std::numbers::pi;
  // riseShare comes to about 0.59, so a 5 ms rise at 48000 Hz asks for 240 / 0.59, about 407
  // samples.
  return std::llround(riseSeconds / riseShare * sampleRate);
}

void SampleTimeline::SetRise(double riseSeconds) {
  // Zero, negative, NaN or infinite rises store 0, which makes SampleAt fall back to EdgeSamples.
  riseEdge_ = riseSeconds > 0 && std::isfinite(riseSeconds) ? EdgeSamplesForRise(riseSeconds, rate_) : 0;
}

std::pair<std::int64_t, std::int64_t> SampleTimeline::Append(Ticks length) {
  // A request that finds the renderer already past the end starts a new run
  // there; one that arrives exactly in time continues the run and its carry.
  if (position_ > end_) {
    runOrigin_ = position_;
    runTicks_ = 0;
    end_ = position_;
  }
  const long double samplesPerTick = static_cast<long double>(rate_) / kTicksPerSecond;
  const std::int64_t start = end_;
  const double ticks = length.Count();
  if (ticks > 0 && std::isfinite(ticks)) runTicks_ += ticks;
  // Each end is rounded from the run's whole tick total rather than added to the previous end, so
  // requests worth 1.5 samples each end at 2, 3, 5, 6. Zero, negative or non-finite lengths add
  // nothing and yield an empty request.
  end_ = runOrigin_ + std::llround(runTicks_ * samplesPerTick);
  return {start, end_};
}

void SampleTimeline::Tone(double frequencyHz, Ticks ticks, double amplitude) {
  const auto [start, end] = Append(ticks);
  if (end > start) segments_.push_back({start, end, frequencyHz, amplitude, start, end, 0, riseEdge_});
}

void SampleTimeline::Pause(Ticks ticks) {
  const auto [start, end] = Append(ticks);
  if (end > start) segments_.push_back({start, end, 0, 0, start, end});
}

void SampleTimeline::Sweep(std::span<const SweepStep> steps, double amplitude) {
  const std::size_t first = segments_.size();
  double phase = 0;
  for (const SweepStep& step : steps) {
    const auto [start, end] = Append(step.ticks);
    if (end <= start) continue;
    segments_.push_back({start, end, step.frequencyHz, amplitude, 0, 0, phase});
    // The next step starts at the phase this one ends on: 1000 Hz over 24 samples at 48000 Hz adds
    // pi.
    phase =
        std::fmod(phase + 2 * std::numbers::pi * step.frequencyHz * static_cast<double>(end - start) / rate_,
                  2 * std::numbers::pi);
  }
  if (segments_.size() == first) return;
  // The envelope is set only now, when end_ is final. Sweep steps keep riseEdge 0, so their edges
  // follow EdgeSamples over the whole sweep.
  const std::int64_t sweepStart = segments_[first].start;
  for (std::size_t i = first; i < segments_.size(); ++i) {
    segments_[i].envelopeStart = sweepStart;
    segments_[i].envelopeEnd = end_;
  }
}

float SampleTimeline::SampleAt(const Segment& segment, std::int64_t n) const {
  if (segment.frequencyHz <= 0) return 0;
  const std::int64_t length = segment.envelopeEnd - segment.envelopeStart;
  const std::int64_t fromStart = n - segment.envelopeStart;
  const std::int64_t edge =
      segment.riseEdge > 0 ? std::min(segment.riseEdge, length / 2) : EdgeSamples(length, rate_);
  double gain = 1;
  if (edge > 0) {
    // fromEdge is the distance to the nearer envelope boundary; the 0.5 offset below keeps the
    // outermost samples of an edge just above zero gain.
    const std::int64_t fromEdge = std::min(fromStart, length - 1 - fromStart);
    if (fromEdge < edge) {
      gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(fromEdge) + 0.5) /
                                  static_cast<double>(edge));
    }
  }
  // The phase counts from the segment's own start, so it is continuous within
  // a tone whatever chunks it is rendered in.
  const std::int64_t i = n - segment.start;
  const double phase =
      segment.startPhase + 2 * std::numbers::pi * segment.frequencyHz * static_cast<double>(i) / rate_;
  return static_cast<float>(segment.amplitude * gain * std::sin(phase));
}

void SampleTimeline::MixInto(std::span<float> out) {
  const std::int64_t base = position_;
  const std::int64_t chunkEnd = base + static_cast<std::int64_t>(out.size());
  while (!segments_.empty() && segments_.front().start < chunkEnd) {
    const Segment& segment = segments_.front();
    const std::int64_t from = std::max(base, segment.start);
    const std::int64_t to = std::min(chunkEnd, segment.end);
    for (std::int64_t n = from; n < to; ++n) {
      out[static_cast<std::size_t>(n - base)] += SampleAt(segment, n);
    }
    // A segment running past this chunk stays at the front for the next call; one ending inside it
    // is popped.
    if (segment.end > chunkEnd) break;
    segments_.pop_front();
  }
  position_ = chunkEnd;
}

void SampleTimeline::Drop() {
  segments_.clear();
  // The run must be reset here because Append starts a new run only when position_ is past end_,
  // not when it equals it.
  end_ = position_;
  runOrigin_ = position_;
  runTicks_ = 0;
}

}  // namespace platform
