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
