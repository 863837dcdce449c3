#include "platform/audio_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_sinks.h"
#include "platform/audio_timeline.h"

namespace platform {
namespace {

// What a sink was given, shared with the test because the engine owns the sink.
struct Capture {
  std::mutex mutex;
  std::vector<std::int16_t> samples;
  std::size_t Size() {
    const std::lock_guard lock(mutex);
    return samples.size();
  }
};

// Keeps every sample and takes them at a real device's pace.
class CapturingSink : public PcmSink {
 public:
  CapturingSink(std::shared_ptr<Capture> capture, bool fails)
      : capture_(std::move(capture)), fails_(fails), pacer_(MakeSilentSink(kAudioSampleRate, 0.015)) {}
  bool Write(std::span<const std::int16_t> samples) override {
    if (fails_) return false;
    {
      const std::lock_guard lock(capture_->mutex);
      capture_->samples.insert(capture_->samples.end(), samples.begin(), samples.end());
    }
    return pacer_->Write(samples);
  }
  void Resume() override { pacer_->Resume(); }

 private:
  std::shared_ptr<Capture> capture_;
  bool fails_;
  std::unique_ptr<PcmSink> pacer_;
};

// A long lead, so that a test thread slowed by sanitizers is never late with
// its next request.
AudioTiming TestTiming() {
  AudioTiming timing;
  timing.returnLeadSeconds = 0.25;
  timing.idleSeconds = 0.5;
  return timing;
}

struct Engine {
  explicit Engine(bool fails = false)
      : capture(std::make_shared<Capture>()),
        sound(std::make_unique<CapturingSink>(capture, fails), TestTiming()) {}
  std::shared_ptr<Capture> capture;
  AudioEngine sound;
};

struct Request {
  double hz;  // 0 for a pause
  double ticks;
};

// "A" then "N" at 30 words per minute and an error buzz.
const Request kRequests[] = {{600, 0.5731}, {0, 0.5731},   {600, 1.7193}, {0, 0.5731},
                             {0, 1.1463},   {600, 1.7193}, {0, 0.5731},   {600, 0.5731},
                             {0, 0.5731},   {0, 1.1463},   {200, 6.8778}, {0, 0.5731}};

std::size_t FirstSound(const std::vector<std::int16_t>& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != 0) return i;
  }
  return s.size();
}

TEST(AudioEngine, TheDeviceGetsTheTimelineWithoutGapsOrShifts) {
  Engine engine;
  SampleTimeline ideal;
  for (const Request& r : kRequests) {
    if (r.hz > 0) {
      engine.sound.Tone(r.hz, r.ticks);
      ideal.Tone(r.hz, r.ticks, 0.5);
    } else {
      engine.sound.Pause(r.ticks);
      ideal.Pause(r.ticks);
    }
  }
  engine.sound.Flush();
  std::vector<float> rendered(static_cast<std::size_t>(ideal.End()), 0.0f);
  ideal.MixInto(rendered);
  std::vector<std::int16_t> expected;
  for (float f : rendered) expected.push_back(static_cast<std::int16_t>(std::lround(f * 32767.0f)));

  const std::lock_guard lock(engine.capture->mutex);
  const std::vector<std::int16_t>& got = engine.capture->samples;
  // Align the first audible samples; everything after must match.
  const std::size_t lead = FirstSound(expected);
  const std::size_t start = FirstSound(got);
  ASSERT_GE(start, lead);
  ASSERT_GE(got.size(), start - lead + expected.size());
  int mismatches = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::abs(got[start - lead + i] - expected[i]) > 1 && mismatches++ == 0) first = i;
  }
  EXPECT_EQ(mismatches, 0) << "first at sample " << first << " of " << expected.size();
}

TEST(AudioEngine, ARequestReturnsWhenOnlyTheLeadIsLeft) {
  Engine engine;
  const std::size_t before = engine.capture->Size();
  engine.sound.Tone(600, 18.2);  // one second
  // At least a second less the lead and the chunk in flight has gone out.
  const auto minimum = static_cast<std::size_t>((1.0 - 0.25 - 0.0025 - 0.015) * kAudioSampleRate);
  EXPECT_GE(engine.capture->Size() - before, minimum);
}

TEST(AudioEngine, BeforeWaitRunsOnlyWhenARequestBlocks) {
  Engine engine;
  int calls = 0;
  engine.sound.SetBeforeWait([&] { ++calls; });
  engine.sound.Pause(0);
  engine.sound.Tone(600, -1);
  engine.sound.Pause(std::nan(""));
  EXPECT_EQ(calls, 0);
  engine.sound.Pause(18.2);
  EXPECT_EQ(calls, 1);
}

TEST(AudioEngine, MusicAndTheBellPlayInTheBackground) {
  Engine engine;
  engine.sound.PlayMusic("MB L8 T240 o2 B2>C2E-1.");
  engine.sound.Bell();
  // 2.5 s of music and the bell are queued, the caller did not wait for them.
  EXPECT_LT(engine.capture->Size(), static_cast<std::size_t>(2 * kAudioSampleRate));
  engine.sound.Flush();
  const std::lock_guard lock(engine.capture->mutex);
  const std::vector<std::int16_t>& got = engine.capture->samples;
  const std::size_t start = FirstSound(got);
  ASSERT_LT(start, got.size());
  // B2 sounds 7/8 of its half second, then a rest until C3 begins.
  const auto at = [&](double seconds) {
    return start + static_cast<std::size_t>(seconds * kAudioSampleRate);
  };
  auto loud = [&](std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to && i < got.size(); ++i) peak = std::max(peak, std::abs(int{got[i]}));
    return peak;
  };
  EXPECT_GT(loud(at(0.1), at(0.4)), 5000);
  EXPECT_EQ(loud(at(0.44), at(0.49)), 0);
  EXPECT_GT(loud(at(0.6), at(0.9)), 5000);
  EXPECT_GT(loud(at(1.1), at(2.2)), 5000);
  // The bell follows the music.
  EXPECT_GT(loud(at(2.55), at(2.7)), 5000);

  // Every note and the bell swell in and fade out: no sound starts or stops
  // at full strength, which would click.
  constexpr std::size_t kQuiet = kAudioSampleRate / 1000;  // a millisecond of zeros ends a sound
  constexpr std::size_t kEdge = kAudioSampleRate / 2000;
  int sounds = 0;
  for (std::size_t from = start; from < got.size();) {
    std::size_t to = from;
    std::size_t zeros = 0;
    for (; to < got.size() && zeros < kQuiet; ++to) zeros = got[to] == 0 ? zeros + 1 : 0;
    const std::size_t end = to - zeros;
    const int peak = loud(from, end);
    EXPECT_LT(loud(from, from + kEdge), peak / 3) << "sound " << sounds << " starts hard";
    EXPECT_LT(loud(end - kEdge, end), peak / 3) << "sound " << sounds << " stops hard";
    ++sounds;
    from = to;
    while (from < got.size() && got[from] == 0) ++from;
  }
  EXPECT_EQ(sounds, 4);  // B2, C3, E-flat 3 and the bell
}

TEST(AudioEngine, ADeviceThatFailsFallsBackToSilentPacing) {
  Engine engine(/*fails=*/true);
  engine.sound.Tone(600, 18.2);
  EXPECT_TRUE(engine.sound.IsSilent());
}

}  // namespace
}  // namespace platform
