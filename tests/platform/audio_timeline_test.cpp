#include "platform/audio_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace platform {
namespace {

constexpr long double kSamplesPerTick = kAudioSampleRate / 18.2L;

// One Morse-like request: a tone or a pause of `dits` dit lengths.
struct Element {
  bool tone;
  int dits;
};

// A mixed stretch of code: "PARIS" style elements, character and word gaps,
// and the 12-dit error buzz.
std::vector<Element> MixedElements(int count) {
  const Element cycle[] = {{true, 1},  {false, 1}, {true, 3},  {false, 1}, {false, 2},
                           {true, 3},  {false, 1}, {true, 1},  {false, 1}, {false, 4},
                           {false, 2}, {true, 12}, {false, 1}, {true, 1},  {false, 3}};
  std::vector<Element> elements;
  for (int i = 0; i < count; ++i) elements.push_back(cycle[i % std::size(cycle)]);
  return elements;
}

// Appends the elements and checks that every edge lies within half a sample
// of the exact sum of the durations so far: no rounding error builds up.
void ExpectExactEdges(double ditTicks, int count) {
  SampleTimeline timeline;
  long double exactTicks = 0;
  double worst = 0;
  for (const Element& e : MixedElements(count)) {
    const double ticks = ditTicks * e.dits;
    if (e.tone) {
      timeline.Tone(600, Ticks(ticks), 0.5);
    } else {
      timeline.Pause(Ticks(ticks));
    }
    exactTicks += ticks;
    const long double exactSample = exactTicks * kSamplesPerTick;
    worst = std::max(worst, static_cast<double>(std::fabs(timeline.End() - exactSample)));
  }
  EXPECT_LE(worst, 0.5 + 1e-6) << "dit " << ditTicks << " ticks";
  EXPECT_EQ(timeline.End(), std::llround(exactTicks * kSamplesPerTick)) << "dit " << ditTicks;
}

TEST(SampleTimeline, EdgesStayExactAtSpeedsWhoseDitIsNoWholeNumberOfSamples) {
  // 30 wpm (0.5731 ticks = 1511.5 samples), 40 wpm, 5 wpm and a calibrated speed.
  for (double dit : {3095.0 / 180 / 30, 0.43, 3.44, 3095.0 / 200 / 13}) {
    ExpectExactEdges(dit, 600);
  }
}

TEST(SampleTimeline, NoDriftAfterTenThousandElements) {
  for (double dit : {0.5731, 0.43, 3.44}) ExpectExactEdges(dit, 10000);
}

TEST(SampleTimeline, AZeroTickRequestAddsNothingAndKeepsTheCarry) {
  SampleTimeline timeline;
  timeline.Tone(600, Ticks(0.5731), 0.5);
  const std::int64_t end = timeline.End();
  timeline.Tone(600, Ticks(0), 0.5);
  timeline.Pause(Ticks(0));
  timeline.Pause(Ticks(-1));
  EXPECT_EQ(timeline.End(), end);
  timeline.Pause(Ticks(0.5731));
  EXPECT_EQ(timeline.End(), std::llround(2 * 0.5731L * kSamplesPerTick));

  std::vector<float> out(static_cast<std::size_t>(timeline.End()) + 100, 0.0f);
  timeline.MixInto(out);
  EXPECT_TRUE(std::all_of(out.begin() + end, out.end(), [](float s) { return s == 0; }));
}

// Renders one tone of `samples` length between two pauses, in chunks of
// `chunk`, and returns the whole output.
std::vector<float> RenderTone(std::int64_t samples, std::size_t chunk, double amplitude = 1) {
  SampleTimeline timeline;
  const double samplesToTicks = 18.2 / kAudioSampleRate;
  timeline.Pause(Ticks(100 * samplesToTicks));
  timeline.Tone(750, Ticks(static_cast<double>(samples) * samplesToTicks), amplitude);
  timeline.Pause(Ticks(100 * samplesToTicks));
  std::vector<float> out(static_cast<std::size_t>(timeline.End()), 0.0f);
  for (std::size_t at = 0; at < out.size(); at += chunk) {
    timeline.MixInto(std::span<float>(out).subspan(at, std::min(chunk, out.size() - at)));
  }
  return out;
}

float PeakOf(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
  float peak = 0;
  for (std::int64_t n = from; n < to; ++n) peak = std::max(peak, std::fabs(s[static_cast<std::size_t>(n)]));
  return peak;
}

TEST(SampleTimeline, TheEnvelopeLiesInsideTheTone) {
  struct Case {
    std::int64_t length;
    std::int64_t edge;
  };
  // A long tone gets 4 ms edges; a short one proportionally shorter ones.
  for (const Case c : {Case{48000, 192}, Case{1134, 192}, Case{400, 100}, Case{8, 2}}) {
    const std::vector<float> out = RenderTone(c.length, 120);
    const std::int64_t start = 100;
    const std::int64_t end = start + c.length;
    ASSERT_EQ(SampleTimeline::EdgeSamples(c.length), c.edge);
    EXPECT_EQ(PeakOf(out, 0, start), 0.0f) << c.length;
    EXPECT_EQ(PeakOf(out, end, end + 100), 0.0f) << c.length;
    // Ramps: quiet at the very edges, full strength once past them.
    EXPECT_LT(PeakOf(out, start, start + std::max<std::int64_t>(c.edge / 8, 1)), 0.1f) << c.length;
    EXPECT_LT(PeakOf(out, end - std::max<std::int64_t>(c.edge / 8, 1), end), 0.1f) << c.length;
    if (c.length > 2 * c.edge + 64) {
      EXPECT_GT(PeakOf(out, start + c.edge, start + c.edge + 64), 0.99f) << c.length;
      EXPECT_GT(PeakOf(out, end - c.edge - 64, end - c.edge), 0.99f) << c.length;
    }
  }
}

// The blank-space chirp's steps: as long as tones back to back would be, but
// one wave: the phase runs on across every step (checked against a wave built
// sample by sample) and the envelope is full strength between the two ends.
TEST(SampleTimeline, ASweepIsOneContinuousWaveWithEdgesOnlyAtItsEnds) {
  std::vector<SweepStep> steps;
  for (int f = 400; f <= 7000; f += 50) steps.push_back({static_cast<double>(f), Ticks(30.0 / f)});
  SampleTimeline asTones;
  for (const SweepStep& step : steps) asTones.Tone(step.frequencyHz, step.ticks, 0.5);

  SampleTimeline sweep;
  constexpr Ticks kLead(0.1);
  sweep.Pause(kLead);
  const std::int64_t start = sweep.End();
  sweep.Sweep(steps, 0.5);
  const std::int64_t end = sweep.End();
  ASSERT_EQ(end - start, asTones.End());
  std::vector<float> out(static_cast<std::size_t>(end + 100), 0.0f);
  sweep.MixInto(out);

  const std::int64_t edge = SampleTimeline::EdgeSamples(end - start);
  long double exactTicks = kLead.Count();
  double phase = 0;
  double worst = 0;
  std::int64_t n = start;
  for (const SweepStep& step : steps) {
    exactTicks += step.ticks.Count();
    const std::int64_t stepEnd = std::llround(exactTicks * kSamplesPerTick);
    for (; n < stepEnd; ++n) {
      const std::int64_t fromEdge = std::min(n - start, end - 1 - n);
      const double gain =
          fromEdge < edge ? 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(fromEdge) + 0.5) /
                                                 static_cast<double>(edge))
                          : 1.0;
      worst = std::max(worst, std::fabs(out[static_cast<std::size_t>(n)] - 0.5 * gain * std::sin(phase)));
      phase += 2 * std::numbers::pi * step.frequencyHz / kAudioSampleRate;
    }
  }
  EXPECT_EQ(n, end);
  EXPECT_LT(worst, 1e-3);
  EXPECT_EQ(PeakOf(out, 0, start), 0.0f);
  EXPECT_EQ(PeakOf(out, end, end + 100), 0.0f);
}

TEST(SampleTimeline, ChunkSizeDoesNotChangeTheSamples) {
  const std::vector<float> whole = RenderTone(5000, 1 << 20);
  for (std::size_t chunk : {1u, 7u, 120u, 4096u}) {
    EXPECT_EQ(RenderTone(5000, chunk), whole) << "chunk " << chunk;
  }
}

TEST(SampleTimeline, ARequestAfterTheRendererRanDryStartsAtTheRenderPosition) {
  SampleTimeline timeline;
  timeline.Tone(600, Ticks(0.5731), 0.5);
  std::vector<float> out(5000, 0.0f);
  timeline.MixInto(out);
  EXPECT_TRUE(timeline.Idle());
  timeline.Pause(Ticks(0.5731));
  EXPECT_EQ(timeline.End(), 5000 + std::llround(0.5731L * kSamplesPerTick));
  EXPECT_EQ(timeline.Ahead(), timeline.End() - 5000);
}

TEST(SampleTimeline, ARequestArrivingExactlyInTimeContinuesTheRun) {
  SampleTimeline timeline;
  timeline.Tone(600, Ticks(0.5731), 0.5);  // ends at 1511.5 -> 1512 samples
  std::vector<float> out(static_cast<std::size_t>(timeline.End()), 0.0f);
  timeline.MixInto(out);
  timeline.Tone(600, Ticks(0.5731), 0.5);
  EXPECT_EQ(timeline.End(), std::llround(2 * 0.5731L * kSamplesPerTick));
}

TEST(SampleTimeline, TimelinesMixByAddition) {
  SampleTimeline a;
  SampleTimeline b;
  a.Tone(600, Ticks(1), 0.25);
  b.Tone(600, Ticks(1), 0.25);
  std::vector<float> once(1000, 0.0f);
  a.MixInto(once);
  std::vector<float> twice(1000, 0.0f);
  SampleTimeline c;
  c.Tone(600, Ticks(1), 0.25);
  c.MixInto(twice);
  b.MixInto(twice);
  for (std::size_t i = 0; i < once.size(); ++i) ASSERT_FLOAT_EQ(twice[i], 2 * once[i]) << i;
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The envelope of a tone at a quarter of the rate, read where the carrier is
// at its peaks (every other sample, where sin is +-1), and the times in
// samples at which it first rises through `level` and last falls through it,
// interpolated between those samples.
struct Crossings {
  double up;
  double down;
};
Crossings EnvelopeCrossings(const std::vector<float>& out, std::int64_t start, double level) {
  std::vector<std::pair<double, double>> envelope;  // (sample, gain)
  for (std::int64_t n = start + 1; n < static_cast<std::int64_t>(out.size()); n += 2) {
    envelope.emplace_back(static_cast<double>(n), std::fabs(out[static_cast<std::size_t>(n)]));
  }
  const auto at = [&](std::size_t i) {
    const auto [x0, y0] = envelope[i - 1];
    const auto [x1, y1] = envelope[i];
    return x0 + (level - y0) / (y1 - y0) * (x1 - x0);
  };
  Crossings c{-1, -1};
  for (std::size_t i = 1; i < envelope.size(); ++i) {
    if (c.up < 0 && envelope[i - 1].second < level && envelope[i].second >= level) c.up = at(i);
    if (envelope[i - 1].second >= level && envelope[i].second < level) c.down = at(i);
  }
  return c;
}

std::vector<float> RenderRisingTone(double riseSeconds, std::int64_t samples) {
  SampleTimeline timeline;
  const double samplesToTicks = 18.2 / kAudioSampleRate;
  timeline.SetRise(riseSeconds);
  timeline.Tone(kAudioSampleRate / 4.0, Ticks(static_cast<double>(samples) * samplesToTicks), 1);
  timeline.Pause(Ticks(100 * samplesToTicks));
  std::vector<float> out(static_cast<std::size_t>(timeline.End()), 0.0f);
  timeline.MixInto(out);
  return out;
}

TEST(SampleTimeline, ARiseAskedForIsTheTimeFromTenToNinetyPercent) {
  constexpr std::int64_t kLength = kAudioSampleRate / 5;
  for (const double riseMs : {1.0, 5.0, 10.0}) {
    const std::vector<float> out = RenderRisingTone(riseMs / 1000, kLength);
    const Crossings low = EnvelopeCrossings(out, 0, 0.1);
    const Crossings high = EnvelopeCrossings(out, 0, 0.9);
    const double msPerSample = 1000.0 / kAudioSampleRate;
    EXPECT_NEAR((high.up - low.up) * msPerSample, riseMs, 0.2) << riseMs << " ms rise";
    EXPECT_NEAR((low.down - high.down) * msPerSample, riseMs, 0.2) << riseMs << " ms fall";
    // The whole edge still lies inside the tone.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(PeakOf(out, kLength, static_cast<std::int64_t>(out.size())), 0.0f) << riseMs;
  }
}

TEST(SampleTimeline, ARiseTooLongForAToneTakesHalfOfItAndZeroGivesTheDefaultBack) {
  // 10 ms of rise needs a 16.9 ms edge: a 20 ms tone gets two of 10 ms that
  // meet in the middle at full strength.
  const std::int64_t tone = kAudioSampleRate / 50;
  const std::vector<float> cut = RenderRisingTone(0.010, tone);
  EXPECT_EQ(SampleTimeline::EdgeSamplesForRise(0.010), 813);
  EXPECT_GT(PeakOf(cut, tone / 2 - 4, tone / 2 + 4), 0.99f);
  EXPECT_LT(PeakOf(cut, tone / 4 - 2, tone / 4 + 2), 0.55f);
  EXPECT_EQ(PeakOf(cut, tone, static_cast<std::int64_t>(cut.size())), 0.0f);

  SampleTimeline asked;
  SampleTimeline plain;
  asked.SetRise(0.005);
  asked.SetRise(0);
  for (SampleTimeline* timeline : {&asked, &plain}) timeline->Tone(750, Ticks(0.5), 0.5);
  std::vector<float> a(2000, 0.0f);
  std::vector<float> b(2000, 0.0f);
  asked.MixInto(a);
  plain.MixInto(b);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace platform
