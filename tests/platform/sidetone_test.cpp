#include "platform/sidetone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr double kHz = 600;
constexpr double kAmplitude = 0.5;
// The most a full-strength sine moves from one sample to the next, and a
// little over for the envelope's own slope: a larger step is a click.
const double kLargestStep = kAmplitude * 2 * std::numbers::pi * kHz / kAudioSampleRate * 1.2;

struct Step {
  enum Kind { kDown, kUp, kRender } kind;
  std::int64_t samples = 0;  // kRender
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  std::int64_t soundingUntil;  // samples after which the tone is silent for good
};

TEST(Sidetone, EveryKeyingSwellsAndFadesWithoutAJumpAndEndsSilent) {
  const std::int64_t edge = SampleTimeline::EdgeSamples(1 << 20);
  ASSERT_GT(edge, 100);
  const std::vector<Case> cases{
      {"held, then released", {{Step::kDown}, {Step::kRender, 2000}, {Step::kUp}}, 2000 + edge},
      {"released during the attack", {{Step::kDown}, {Step::kRender, 50}, {Step::kUp}}, 100},
      {"pressed again during the release",
       {{Step::kDown},
        {Step::kRender, 1000},
        {Step::kUp},
        {Step::kRender, 60},
        {Step::kDown},
        {Step::kRender, 1000},
        {Step::kUp}},
       2060 + edge},
      {"released at once", {{Step::kDown}, {Step::kUp}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sidetone tone;
    std::vector<float> out;
    for (const Step& step : c.steps) {
      if (step.kind == Step::kDown) tone.KeyDown(kHz);
      if (step.kind == Step::kUp) tone.KeyUp();
      if (step.kind == Step::kRender) {
        std::vector<float> piece(static_cast<std::size_t>(step.samples), 0.0f);
        tone.MixInto(piece, kAmplitude);
        out.insert(out.end(), piece.begin(), piece.end());
      }
    }
    EXPECT_FALSE(tone.Keyed());
    EXPECT_EQ(static_cast<std::int64_t>(out.size()) + tone.ReleaseLeft(), c.soundingUntil);
    // The rest, rendered in odd pieces as the engine's chunks come.
    for (int i = 0; i < 7; ++i) {
      std::vector<float> piece(61, 0.0f);
      tone.MixInto(piece, kAmplitude);
      out.insert(out.end(), piece.begin(), piece.end());
    }
    EXPECT_FALSE(tone.Sounding());
    float previous = 0;  // silence before the first sample
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_LE(std::abs(out[i] - previous), kLargestStep) << "a jump at sample " << i;
      previous = out[i];
    }
    for (auto i = static_cast<std::size_t>(c.soundingUntil); i < out.size(); ++i) {
      ASSERT_EQ(out[i], 0.0f) << "still sounding at sample " << i;
    }
  }
}

TEST(Sidetone, AHeldToneReachesFullStrengthAfterOneEdgeAndKeepsItsPhase) {
  Sidetone tone;
  tone.KeyDown(kHz);
  std::vector<float> out(4800, 0.0f);
  // Rendered in pieces of 240 (the engine's 5 ms): one sine throughout.
  for (std::size_t from = 0; from < out.size(); from += 240) {
    tone.MixInto(std::span<float>(out).subspan(from, 240), kAmplitude);
  }
  const std::int64_t edge = SampleTimeline::EdgeSamples(1 << 20);
  for (auto n = static_cast<std::size_t>(edge); n < out.size(); ++n) {
    const double expected =
        kAmplitude * std::sin(2 * std::numbers::pi * kHz * static_cast<double>(n) / kAudioSampleRate);
    ASSERT_NEAR(out[n], expected, 1e-4) << "sample " << n;
  }
}

// A tone rendered ahead and gone back over is made again as if the key had
// come up where it went back to: the same samples as keying it that long.
TEST(Sidetone, GoingBackOverTheToneRendersItAsIfReleasedThere) {
  struct RewindCase {
    const char* name;
    std::int64_t rendered;  // keyed, before the release
    std::int64_t back;
    std::int64_t wentBack;  // no more than was rendered keyed since the press
  };
  const std::vector<RewindCase> cases{
      {"at full strength", 3000, 480, 480},
      {"back into the attack", 300, 250, 250},
      {"back past the press", 200, 500, 200},
      {"nothing", 1000, 0, 0},
  };
  for (const RewindCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sidetone ahead;
    ahead.KeyDown(kHz);
    std::vector<float> got(static_cast<std::size_t>(c.rendered), 0.0f);
    ahead.MixInto(got, kAmplitude);
    ahead.KeyUp();
    EXPECT_EQ(ahead.Rewind(c.back), c.wentBack);
    got.resize(got.size() - static_cast<std::size_t>(c.wentBack));
    std::vector<float> rest(600, 0.0f);
    ahead.MixInto(rest, kAmplitude);
    got.insert(got.end(), rest.begin(), rest.end());

    Sidetone exact;
    exact.KeyDown(kHz);
    std::vector<float> want(static_cast<std::size_t>(c.rendered - c.wentBack), 0.0f);
    exact.MixInto(want, kAmplitude);
    exact.KeyUp();
    std::vector<float> tail(600, 0.0f);
    exact.MixInto(tail, kAmplitude);
    want.insert(want.end(), tail.begin(), tail.end());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-4) << "sample " << i;
  }
}

// Silenced (the device's sound was thrown away), the next press starts
// from silence at phase zero, as a fresh one does.
TEST(Sidetone, SilencedTheNextPressStartsAfresh) {
  Sidetone tone;
  tone.KeyDown(kHz);
  std::vector<float> first(1000, 0.0f);
  tone.MixInto(first, kAmplitude);
  tone.Silence();
  EXPECT_FALSE(tone.Sounding());
  tone.KeyDown(kHz);
  std::vector<float> again(1000, 0.0f);
  tone.MixInto(again, kAmplitude);
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(again[i], first[i]) << "sample " << i;
}

TEST(Sidetone, AKeyWithoutAPitchPlaysNothing) {
  for (const double hz : {0.0, -600.0, std::nan(""), HUGE_VAL}) {
    Sidetone tone;
    tone.KeyDown(hz);
    EXPECT_FALSE(tone.Sounding()) << hz;
    std::vector<float> out(100, 0.0f);
    tone.MixInto(out, kAmplitude);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f) << hz;
  }
}

}  // namespace
}  // namespace platform
