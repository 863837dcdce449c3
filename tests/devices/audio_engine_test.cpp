#include "devices/audio_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/audio_sinks.h"
#include "platform/audio_timeline.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// The device as the test sees it, shared because the engine owns the sink.
// It plays only when the test says so (`Play`), or at the real pace.
struct Device {
  std::mutex mutex;
  std::vector<std::int16_t> samples;  // everything written
  std::int64_t played = 0;
  std::int64_t capacity = std::int64_t{10} * kAudioSampleRate;
  int drops = 0;
  bool fails = false;

  std::int64_t Written() {
    const std::lock_guard lock(mutex);
    return static_cast<std::int64_t>(samples.size());
  }
  void Play(std::int64_t upTo) {
    const std::lock_guard lock(mutex);
    played = std::min<std::int64_t>(upTo, static_cast<std::int64_t>(samples.size()));
  }
  void PlayAll() { Play(Written()); }
  int Drops() {
    const std::lock_guard lock(mutex);
    return drops;
  }
};

class FakeSink : public PcmSink {
 public:
  FakeSink(std::shared_ptr<Device> device, bool realTime)
      : device_(std::move(device)), pacer_(realTime ? MakeSilentSink(kAudioSampleRate, 0.05) : nullptr) {}
  std::int64_t Room() override {
    const std::lock_guard lock(device_->mutex);
    if (device_->fails) return -1;
    if (pacer_) return pacer_->Room();
    return device_->capacity - PendingLocked();
  }
  bool Write(std::span<const std::int16_t> samples) override {
    const std::lock_guard lock(device_->mutex);
    device_->samples.insert(device_->samples.end(), samples.begin(), samples.end());
    return !pacer_ || pacer_->Write(samples);
  }
  std::int64_t Pending() override {
    const std::lock_guard lock(device_->mutex);
    return pacer_ ? pacer_->Pending() : PendingLocked();
  }
  void Drop() override {
    const std::lock_guard lock(device_->mutex);
    ++device_->drops;
    device_->played = static_cast<std::int64_t>(device_->samples.size());
    if (pacer_) pacer_->Drop();
  }

 private:
  std::int64_t PendingLocked() const {
    return static_cast<std::int64_t>(device_->samples.size()) - device_->played;
  }
  std::shared_ptr<Device> device_;
  std::unique_ptr<PcmSink> pacer_;
};

std::shared_ptr<Device> MakeDevice(std::int64_t capacity) {
  auto device = std::make_shared<Device>();
  device->capacity = capacity;
  return device;
}

struct Engine {
  explicit Engine(bool realTime = false, std::int64_t capacity = std::int64_t{10} * kAudioSampleRate)
      : device(MakeDevice(capacity)), sound(std::make_unique<FakeSink>(device, realTime)) {}
  std::shared_ptr<Device> device;
  AudioEngine sound;
};

// Waits (a long while, for sanitizer builds) until `done`; false if it never was.
template <typename Done>
bool Eventually(Done done) {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::int64_t SamplesOf(AudioSeconds mark) { return std::llround(mark.Count() * kAudioSampleRate); }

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

int Peak(const std::vector<std::int16_t>& s, std::int64_t from, std::int64_t to) {
  int peak = 0;
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to && i < static_cast<std::int64_t>(s.size());
       ++i) {
    peak = std::max(peak, std::abs(int{s[static_cast<std::size_t>(i)]}));
  }
  return peak;
}

TEST(AudioEngine, TheDeviceGetsTheTimelineWithoutGapsOrShifts) {
  Engine engine;
  SampleTimeline ideal;
  // Queued a request at a time, the way the sender goes on while the
  // device plays what it has.
  for (const Request& r : kRequests) {
    const Ticks ticks(r.ticks);
    if (r.hz > 0) {
      engine.sound.QueueTone(r.hz, ticks);
      ideal.Tone(r.hz, ticks, 0.5);
    } else {
      engine.sound.QueuePause(ticks);
      ideal.Pause(ticks);
    }
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() >= ideal.End(); }));
  engine.device->PlayAll();
  engine.sound.Flush();
  std::vector<float> rendered(static_cast<std::size_t>(ideal.End()), 0.0f);
  ideal.MixInto(rendered);
  std::vector<std::int16_t> expected;
  for (float f : rendered) expected.push_back(static_cast<std::int16_t>(std::lround(f * 32767.0f)));

  const std::lock_guard lock(engine.device->mutex);
  // Nothing but the requests was written: no lead-in or trailing silence.
  EXPECT_EQ(engine.device->samples.size(), expected.size());
  int mismatches = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < std::min(expected.size(), engine.device->samples.size()); ++i) {
    if (std::abs(engine.device->samples[i] - expected[i]) > 1 && mismatches++ == 0) first = i;
  }
  EXPECT_EQ(mismatches, 0) << "first at sample " << first << " of " << expected.size();
}

TEST(AudioEngine, QueuedSoundIsWrittenAheadAndAWaitEndsWhenItIsHeard) {
  Engine engine;
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));  // one second
  EXPECT_EQ(SamplesOf(mark), kAudioSampleRate);
  // All of it goes to the device before a sample is heard.
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate; }));
  EXPECT_EQ(engine.sound.Heard(), AudioSeconds(0));

  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    engine.sound.WaitHeard(mark);
    returned = true;
  });
  engine.device->Play(kAudioSampleRate / 2);
  ASSERT_TRUE(Eventually([&] { return engine.sound.Heard() == AudioSeconds(0.5); }));
  EXPECT_FALSE(returned);
  engine.device->PlayAll();
  EXPECT_TRUE(Eventually([&] { return returned.load(); }));
  waiter.join();
  EXPECT_EQ(engine.sound.Heard(), AudioSeconds(1.0));
}

TEST(AudioEngine, NoMoreThanTheDeviceBufferIsWrittenAhead) {
  Engine engine(/*realTime=*/false, kAudioSampleRate / 10);
  engine.sound.QueueTone(600, Ticks(18.2));
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate / 10; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.device->Play(kAudioSampleRate / 20);
  EXPECT_TRUE(Eventually([&] { return engine.device->Written() == 3 * kAudioSampleRate / 20; }));
}

TEST(AudioEngine, AStopDropsQueuedSoundAndTheNextToneFollowsAtOnce) {
  Engine engine(/*realTime=*/false, kAudioSampleRate / 4);
  const AudioSeconds dropped = engine.sound.QueueTone(600, Ticks(18.2));
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate / 4; }));
  engine.sound.Stop();
  ASSERT_TRUE(Eventually([&] { return engine.device->Drops() == 1; }));
  // The rest of the tone is never written, and a wait for it ends at once.
  engine.sound.WaitHeard(dropped);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 4);
  const AudioSeconds next = engine.sound.QueueTone(600, Ticks(1.82));
  EXPECT_EQ(SamplesOf(next), kAudioSampleRate / 4 + kAudioSampleRate / 10);
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == SamplesOf(next); }));
  const std::lock_guard lock(engine.device->mutex);
  EXPECT_GT(Peak(engine.device->samples, kAudioSampleRate / 4 + 480, SamplesOf(next) - 480), 5000);
}

TEST(AudioEngine, ToneAfterAQuietSpellIsWrittenWithNoSilenceBeforeIt) {
  Engine engine;
  engine.sound.QueueTone(600, Ticks(1.82));
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate / 10; }));
  engine.device->PlayAll();
  ASSERT_TRUE(Eventually([&] { return engine.sound.Heard() == AudioSeconds(0.1); }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.sound.QueueTone(600, Ticks(1.82));
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate / 5; }));
  const std::lock_guard lock(engine.device->mutex);
  // The new tone's attack begins on the first new sample.
  EXPECT_GT(Peak(engine.device->samples, kAudioSampleRate / 10, kAudioSampleRate / 10 + 200), 1000);
}

TEST(AudioEngine, BeforeWaitRunsOnlyWhenAWaitBlocks) {
  Engine engine(/*realTime=*/true);
  int calls = 0;
  engine.sound.SetBeforeWait([&] { ++calls; });
  engine.sound.Pause(Ticks(0));
  engine.sound.Tone(600, Ticks(-1));
  engine.sound.Pause(Ticks(std::nan("")));
  EXPECT_EQ(calls, 0);
  engine.sound.Pause(Ticks(1.82));
  EXPECT_EQ(calls, 1);
  EXPECT_GE(engine.sound.Heard(), AudioSeconds(0.1));
}

TEST(AudioEngine, AStopFromAnotherThreadEndsAWaitAtOnce) {
  Engine engine;
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));  // one second, never played
  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    engine.sound.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  engine.sound.WaitHeard(mark);
  stopper.join();
  // Not after the mark's second (the device plays nothing), nor the grace.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
}

// A pipe standing in for the terminal's resize signal.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    close(ends[0]);
    close(ends[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void Signal() const { EXPECT_EQ(write(ends[1], "x", 1), 1); }
  void Drain() const {
    char byte = 0;
    while (read(ends[0], &byte, 1) > 0) {
    }
  }
  int ends[2] = {-1, -1};
};

TEST(AudioEngine, TheWatchHookRunsMidWaitAndTheWaitGoesOnToItsMark) {
  Engine engine;
  const Pipe watched;
  std::atomic<int> calls{0};
  std::atomic<double> heardAtCall{-1};
  engine.sound.SetWaitWatch({.fd = watched.ends[0], .onReady = [&] {
                               watched.Drain();
                               heardAtCall = engine.sound.Heard().Count();
                               ++calls;
                             }});
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));
  std::thread device([&] {
    ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate; }));
    std::this_thread::sleep_for(20ms);  // the wait has begun
    watched.Signal();
    ASSERT_TRUE(Eventually([&] { return calls.load() == 1; }));
    std::this_thread::sleep_for(20ms);
    engine.device->PlayAll();
  });
  engine.sound.WaitHeard(mark);
  device.join();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(heardAtCall, 0) << "the hook ran before anything was heard";
  EXPECT_EQ(engine.sound.Heard(), mark) << "the wait ended at its mark, not at the hook";
}

TEST(AudioEngine, ALostDeviceEndsAWaitOnlyForACallerThatAsks) {
  for (const bool endOnLoss : {false, true}) {
    SCOPED_TRACE(endOnLoss ? "ends on loss" : "paced on");
    Engine engine;
    Sound::WaitWatch watch;
    watch.endOnLoss = endOnLoss;
    engine.sound.SetWaitWatch(watch);
    const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(3.64));  // 0.2 s
    ASSERT_TRUE(Eventually([&] { return engine.device->Written() == SamplesOf(mark); }));
    {
      const std::lock_guard lock(engine.device->mutex);
      engine.device->fails = true;
    }
    engine.sound.WaitHeard(mark);
    EXPECT_TRUE(engine.sound.IsSilent());
    if (endOnLoss) {
      EXPECT_LT(engine.sound.Heard(), mark);
    } else {
      EXPECT_EQ(engine.sound.Heard(), mark);
    }
  }
}

TEST(AudioEngine, MusicAndTheBellPlayInTheBackground) {
  Engine engine(/*realTime=*/true);
  engine.sound.PlayMusic("MB L8 T240 o2 B2>C2E-1.");
  engine.sound.Bell();
  // 2.5 s of music and the bell are queued, the caller did not wait for them.
  EXPECT_LT(engine.device->Written(), 2 * kAudioSampleRate);
  engine.sound.Flush();
  const std::lock_guard lock(engine.device->mutex);
  const std::vector<std::int16_t>& got = engine.device->samples;
  const std::size_t start = FirstSound(got);
  ASSERT_LT(start, got.size());
  // B2 sounds 7/8 of its half second, then a rest until C3 begins.
  const auto at = [&](double seconds) {
    return static_cast<std::int64_t>(start) + static_cast<std::int64_t>(seconds * kAudioSampleRate);
  };
  EXPECT_GT(Peak(got, at(0.1), at(0.4)), 5000);
  EXPECT_EQ(Peak(got, at(0.44), at(0.49)), 0);
  EXPECT_GT(Peak(got, at(0.6), at(0.9)), 5000);
  EXPECT_GT(Peak(got, at(1.1), at(2.2)), 5000);
  // The bell follows the music.
  EXPECT_GT(Peak(got, at(2.55), at(2.7)), 5000);

  // Every note and the bell swell in and fade out: no sound starts or stops
  // at full strength, which would click.
  constexpr std::int64_t kQuiet = kAudioSampleRate / 1000;  // a millisecond of zeros ends a sound
  constexpr std::int64_t kEdge = kAudioSampleRate / 2000;
  const auto size = static_cast<std::int64_t>(got.size());
  const auto silentAt = [&](std::int64_t i) { return got[static_cast<std::size_t>(i)] == 0; };
  int sounds = 0;
  for (std::int64_t from = static_cast<std::int64_t>(start); from < size;) {
    std::int64_t to = from;
    std::int64_t zeros = 0;
    for (; to < size && zeros < kQuiet; ++to) zeros = silentAt(to) ? zeros + 1 : 0;
    const std::int64_t end = to - zeros;
    const int peak = Peak(got, from, end);
    EXPECT_LT(Peak(got, from, from + kEdge), peak / 3) << "sound " << sounds << " starts hard";
    EXPECT_LT(Peak(got, end - kEdge, end), peak / 3) << "sound " << sounds << " stops hard";
    ++sounds;
    from = to;
    while (from < size && silentAt(from)) ++from;
  }
  EXPECT_EQ(sounds, 4);  // B2, C3, E-flat 3 and the bell
}

TEST(AudioEngine, ADeviceLostMidToneFallsBackToSilentPacing) {
  Engine engine;
  const AudioSeconds first = engine.sound.QueueTone(600, Ticks(1.82));
  ASSERT_TRUE(Eventually([&] { return engine.device->Written() == kAudioSampleRate / 10; }));
  {
    const std::lock_guard lock(engine.device->mutex);
    engine.device->fails = true;
  }
  const AudioSeconds second = engine.sound.QueueTone(600, Ticks(1.82));
  EXPECT_DOUBLE_EQ(second.Count(), first.Count() + 0.1);
  // The benchmarks read the counts while the writer replaces the device.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) engine.sound.GetStats();
  });
  const auto start = std::chrono::steady_clock::now();
  engine.sound.WaitHeard(second);
  done = true;
  reader.join();
  // What the lost device still held and the new tone are paced by the clock.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_TRUE(engine.sound.IsSilent());
  EXPECT_EQ(engine.sound.Heard(), second);
}

// Sound missing at the start: the engine paces itself silently until a
// device answers; one that does not is asked again only a while later.
TEST(AudioEngine, ReconnectBringsADeviceBackBetweenPasses) {
  const auto device = MakeDevice(std::int64_t{10} * kAudioSampleRate);
  int opened = 0;
  bool answers = false;
  AudioEngine sound(MakeSilentSink(kAudioSampleRate, 0.05), AudioTiming{}, [&]() -> std::unique_ptr<PcmSink> {
    ++opened;
    if (!answers) return nullptr;
    return std::make_unique<FakeSink>(device, false);
  });
  ASSERT_TRUE(sound.IsSilent());
  EXPECT_FALSE(sound.Reconnect());
  EXPECT_FALSE(sound.Reconnect());
  EXPECT_EQ(opened, 1) << "a missing device is not asked at every pass";
  sound.WaitHeard(sound.QueueTone(600, Ticks(0.5)));  // paced by the clock meanwhile

  AudioEngine again(MakeSilentSink(kAudioSampleRate, 0.05), AudioTiming{},
                    [&] { return std::make_unique<FakeSink>(device, false); });
  EXPECT_TRUE(again.Reconnect());
  EXPECT_FALSE(again.IsSilent());
  const AudioSeconds mark = again.QueueTone(600, Ticks(1.82));
  ASSERT_TRUE(Eventually([&] { return device->Written() == SamplesOf(mark) - SamplesOf(again.Heard()); }));
  device->PlayAll();
  again.WaitHeard(mark);
  const std::lock_guard lock(device->mutex);
  EXPECT_GT(Peak(device->samples, 0, SamplesOf(mark)), 5000);
}

}  // namespace
}  // namespace platform
