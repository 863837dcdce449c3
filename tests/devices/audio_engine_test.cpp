#include "devices/audio_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "devices/audio_clock.h"
#include "devices/audio_sinks.h"
#include "platform/audio_timeline.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Time that moves only when the test moves it, for one engine. Settle()
// returns once the writer sleeps with nothing left to do; Advance() moves
// the time on as the real one would go by, waking the writer at each timed
// wait that falls due on the way and letting it settle before going on. So
// a test sees exactly what the writer does in that time, and nothing sleeps.
class FakeClock : public AudioClock {
 public:
  TimePoint Now() override {
    const std::lock_guard guard(mutex_);
    return now_;
  }

  bool WaitUntil(std::condition_variable_any& wake, Lock& lock, TimePoint due,
                 const std::function<bool()>& done) override {
    Sleeper me{&wake, lock.mutex(), due, &done};
    while (!done()) {
      {
        const std::lock_guard guard(mutex_);
        if (now_ >= due) return false;
        sleepers_.push_back(&me);
        ++sleeps_;
      }
      changed_.notify_all();
      // The engine's lock is held from the check of `done` to here, and a
      // visitor takes it before it notifies: no wake is lost.
      wake.wait(lock);
      lock.unlock();
      {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [this] { return visiting_ == 0; });
        std::erase(sleepers_, &me);
      }
      lock.lock();
    }
    return true;
  }

  void Settle() {
    std::unique_lock guard(mutex_);
    for (;;) {
      changed_.wait(guard, [this] { return !sleepers_.empty(); });
      const std::int64_t sleeps = sleeps_;
      bool idle = false;
      Visit(guard, [&](Sleeper& sleeper) { idle = !(*sleeper.done)(); });
      if (idle) return;
      changed_.wait(guard, [&] { return sleeps_ > sleeps; });
    }
  }

  void Advance(std::chrono::nanoseconds by) {
    const TimePoint target = Now() + by;
    for (;;) {
      Settle();
      std::unique_lock guard(mutex_);
      if (sleepers_.empty()) continue;  // woken by a request meanwhile
      const TimePoint due = sleepers_.front()->due;
      now_ = std::min(target, due);
      if (now_ < due) return;
      const std::int64_t sleeps = sleeps_;
      Visit(guard, [](Sleeper& sleeper) { sleeper.wake->notify_all(); });
      changed_.wait(guard, [&] { return sleeps_ > sleeps; });
    }
  }

 private:
  struct Sleeper {
    std::condition_variable_any* wake;
    InheritingMutex* mutex;
    TimePoint due;
    const std::function<bool()>* done;
  };

  // Runs `visit` on the sleeping writer under the engine's lock (never under
  // this clock's own, which the writer takes under the engine's). The
  // sleeper stays registered meanwhile.
  template <typename Visitor>
  void Visit(std::unique_lock<std::mutex>& guard, Visitor visit) {
    Sleeper& sleeper = *sleepers_.front();
    ++visiting_;
    guard.unlock();
    {
      const std::lock_guard engine(*sleeper.mutex);
      visit(sleeper);
    }
    guard.lock();
    --visiting_;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  TimePoint now_ = TimePoint() + 1h;  // as after a boot, far from zero
  std::vector<Sleeper*> sleepers_;
  std::int64_t sleeps_ = 0;
  int visiting_ = 0;
};

// The writer's regular look at the device.
const std::chrono::nanoseconds kRefill = std::chrono::duration_cast<std::chrono::nanoseconds>(
    std::chrono::duration<double>(AudioTiming{}.refillSeconds));

// The device as the test sees it, shared because the engine owns the sink.
// It plays only when the test says so (`Play`), or at the clock's pace.
struct Device {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::int16_t> samples;  // everything written
  std::int64_t played = 0;
  std::int64_t capacity = std::int64_t{10} * kAudioSampleRate;
  int drops = 0;
  bool fails = false;
  bool holdDrops = false;  // a drop blocks while set, as a slow server's flush
  bool dropping = false;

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
  void Fail() {
    const std::lock_guard lock(mutex);
    fails = true;
  }
};

class FakeSink : public PcmSink {
 public:
  // With a clock, the device plays at its pace instead of when told.
  FakeSink(std::shared_ptr<Device> device, AudioClock* pace)
      : device_(std::move(device)),
        pacer_(pace != nullptr ? MakeSilentSink(kAudioSampleRate, 0.05, 0, *pace) : nullptr) {}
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
  // What it has not played yet, as a device that mixes nothing ahead.
  std::int64_t TakeBack(std::int64_t samples) override {
    const std::lock_guard lock(device_->mutex);
    std::int64_t back = std::clamp<std::int64_t>(samples, 0, PendingLocked());
    if (pacer_) back = pacer_->TakeBack(back);
    device_->samples.resize(device_->samples.size() - static_cast<std::size_t>(back));
    return back;
  }
  void Drop() override {
    std::unique_lock lock(device_->mutex);
    ++device_->drops;
    device_->played = static_cast<std::int64_t>(device_->samples.size());
    if (pacer_) pacer_->Drop();
    device_->dropping = true;
    device_->changed.notify_all();
    device_->changed.wait(lock, [this] { return !device_->holdDrops; });
    device_->dropping = false;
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
      : device(MakeDevice(capacity)),
        sound(std::make_unique<FakeSink>(device, realTime ? &clock : nullptr), AudioTiming{}, {}, clock) {}
  FakeClock clock;  // outlives the engine
  std::shared_ptr<Device> device;
  AudioEngine sound;
};

// Runs `wait`, a call that blocks until sound is heard, while the clock goes
// on as the real one would; returns how long it took by the clock (at least).
// A wait still going after a minute by the clock fails the test and is let
// out by stopping the sound; on a busy machine the ticker can run through a
// minute before the writer is given the processor at all, so the wait is
// also given ten seconds of real time.
template <typename Wait>
std::chrono::nanoseconds WhileTimePasses(FakeClock& clock, Sound& sound, Wait wait) {
  const AudioClock::TimePoint start = clock.Now();
  const auto realStart = std::chrono::steady_clock::now();
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done) {
      clock.Advance(1ms);
      if (clock.Now() - start > 1min && std::chrono::steady_clock::now() - realStart > 10s) {
        ADD_FAILURE() << "the wait did not end";
        while (!done) sound.Stop();
      }
    }
  });
  wait();
  const AudioClock::TimePoint end = clock.Now();
  done = true;
  ticker.join();
  return end - start;
}

// True when `wait` returns while the clock stands still. One that has not
// after ten seconds is let out by running the clock on, and the answer is
// false; a passing run waits for nothing.
template <typename Wait>
bool EndsWithoutTimePassing(FakeClock& clock, Wait wait) {
  std::promise<void> ended;
  std::future<void> endedLater = ended.get_future();
  std::atomic<bool> stood{true};
  std::thread watchdog([&] {
    if (endedLater.wait_for(10s) == std::future_status::ready) return;
    stood = false;
    while (endedLater.wait_for(0s) != std::future_status::ready) clock.Advance(10ms);
  });
  wait();
  ended.set_value();
  watchdog.join();
  return stood;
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
  // device plays what it has: the writer hands each over before the next.
  for (const Request& r : kRequests) {
    const Ticks ticks(r.ticks);
    if (r.hz > 0) {
      engine.sound.QueueTone(r.hz, ticks);
      ideal.Tone(r.hz, ticks, 0.5);
    } else {
      engine.sound.QueuePause(ticks);
      ideal.Pause(ticks);
    }
    engine.clock.Settle();
  }
  ASSERT_GE(engine.device->Written(), ideal.End());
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

// The keying's rise reaches the device: what it plays is the timeline with
// that rise, and only the tones queued after it are shaped by it.
TEST(AudioEngine, ARiseAskedForShapesTheTonesQueuedAfterIt) {
  Engine engine;
  SampleTimeline ideal;
  engine.sound.QueueTone(700, Ticks(1));
  ideal.Tone(700, Ticks(1), 0.5);
  engine.sound.SetRise(0.008);
  ideal.SetRise(0.008);
  engine.sound.QueuePause(Ticks(0.5));
  ideal.Pause(Ticks(0.5));
  engine.sound.QueueTone(700, Ticks(1));
  ideal.Tone(700, Ticks(1), 0.5);
  engine.clock.Settle();
  engine.device->PlayAll();
  engine.sound.Flush();
  std::vector<float> rendered(static_cast<std::size_t>(ideal.End()), 0.0f);
  ideal.MixInto(rendered);
  const std::lock_guard lock(engine.device->mutex);
  ASSERT_EQ(engine.device->samples.size(), rendered.size());
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    ASSERT_LE(std::abs(engine.device->samples[i] - std::lround(rendered[i] * 32767.0f)), 1) << i;
  }
  // 2 to 3.5 ms into a tone (a whole period of the wave) the first tone's
  // usual 4 ms edge is past half; the second's 8 ms rise is still low.
  const std::int64_t second = std::llround(1.5 * kAudioSampleRate / 18.2);
  EXPECT_GT(Peak(engine.device->samples, 96, 168),
            3 * Peak(engine.device->samples, second + 96, second + 168));
}

TEST(AudioEngine, QueuedSoundIsWrittenAheadAndAWaitEndsWhenItIsHeard) {
  Engine engine;
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));  // one second
  EXPECT_EQ(SamplesOf(mark), kAudioSampleRate);
  // All of it goes to the device before a sample is heard.
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate);
  EXPECT_EQ(engine.sound.Heard(), AudioSeconds(0));

  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    engine.sound.WaitHeard(mark);
    returned = true;
  });
  engine.device->Play(kAudioSampleRate / 2);
  engine.clock.Advance(kRefill);
  EXPECT_EQ(engine.sound.Heard(), AudioSeconds(0.5));
  EXPECT_FALSE(returned);
  engine.device->PlayAll();
  engine.clock.Advance(kRefill);
  waiter.join();  // the wait ended: with the clock stopped, only the device's clock ends it
  EXPECT_TRUE(returned);
  EXPECT_EQ(engine.sound.Heard(), AudioSeconds(1.0));
}

TEST(AudioEngine, NoMoreThanTheDeviceBufferIsWrittenAhead) {
  Engine engine(/*realTime=*/false, kAudioSampleRate / 10);
  engine.sound.QueueTone(600, Ticks(18.2));
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.clock.Advance(20ms);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.device->Play(kAudioSampleRate / 20);
  engine.clock.Advance(kRefill);
  EXPECT_EQ(engine.device->Written(), 3 * kAudioSampleRate / 20);
}

TEST(AudioEngine, AStopDropsQueuedSoundAndTheNextToneFollowsAtOnce) {
  Engine engine(/*realTime=*/false, kAudioSampleRate / 4);
  const AudioSeconds dropped = engine.sound.QueueTone(600, Ticks(18.2));
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate / 4);
  engine.sound.Stop();
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Drops(), 1);
  // The rest of the tone is never written, and a wait for it ends at once.
  engine.sound.WaitHeard(dropped);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 4);
  const AudioSeconds next = engine.sound.QueueTone(600, Ticks(1.82));
  EXPECT_EQ(SamplesOf(next), kAudioSampleRate / 4 + kAudioSampleRate / 10);
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), SamplesOf(next));
  const std::lock_guard lock(engine.device->mutex);
  EXPECT_GT(Peak(engine.device->samples, kAudioSampleRate / 4 + 480, SamplesOf(next) - 480), 5000);
}

TEST(AudioEngine, ToneAfterAQuietSpellIsWrittenWithNoSilenceBeforeIt) {
  Engine engine;
  engine.sound.QueueTone(600, Ticks(1.82));
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.device->PlayAll();
  engine.clock.Advance(kRefill);
  ASSERT_EQ(engine.sound.Heard(), AudioSeconds(0.1));
  engine.clock.Advance(30ms);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.sound.QueueTone(600, Ticks(1.82));
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate / 5);
  const std::lock_guard lock(engine.device->mutex);
  // The new tone's attack begins on the first new sample.
  EXPECT_GT(Peak(engine.device->samples, kAudioSampleRate / 10, kAudioSampleRate / 10 + 200), 1000);
}

TEST(AudioEngine, BeforeWaitRunsOnlyWhenAWaitBlocks) {
  Engine engine(/*realTime=*/true);
  int calls = 0;
  engine.sound.SetBeforeWait([&] { ++calls; });
  WhileTimePasses(engine.clock, engine.sound, [&] {
    engine.sound.Pause(Ticks(0));
    engine.sound.Tone(600, Ticks(-1));
    engine.sound.Pause(Ticks(std::nan("")));
  });
  EXPECT_EQ(calls, 0);
  WhileTimePasses(engine.clock, engine.sound, [&] { engine.sound.Pause(Ticks(1.82)); });
  EXPECT_EQ(calls, 1);
  EXPECT_GE(engine.sound.Heard(), AudioSeconds(0.1));
}

TEST(AudioEngine, AStopFromAnotherThreadEndsAWaitAtOnce) {
  Engine engine;
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));  // one second, never played
  std::promise<void> blocking;
  engine.sound.SetBeforeWait([&] { blocking.set_value(); });
  std::thread stopper([&] {
    blocking.get_future().wait();
    engine.sound.Stop();
  });
  // Not at the mark's second (the device plays nothing), nor at the grace.
  EXPECT_TRUE(EndsWithoutTimePassing(engine.clock, [&] { engine.sound.WaitHeard(mark); }));
  stopper.join();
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
  std::promise<void> hookRan;
  engine.sound.SetWaitWatch({.fd = watched.ends[0], .onReady = [&] {
                               watched.Drain();
                               heardAtCall = engine.sound.Heard().Count();
                               if (++calls == 1) hookRan.set_value();
                             }});
  std::promise<void> blocking;
  engine.sound.SetBeforeWait([&] { blocking.set_value(); });
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));
  std::thread device([&] {
    engine.clock.Settle();
    EXPECT_EQ(engine.device->Written(), kAudioSampleRate);
    blocking.get_future().wait();  // the wait has begun
    watched.Signal();
    hookRan.get_future().wait();
    engine.device->PlayAll();
    engine.clock.Advance(kRefill);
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
    engine.clock.Settle();
    ASSERT_EQ(engine.device->Written(), SamplesOf(mark));
    engine.device->Fail();
    if (endOnLoss) {
      EXPECT_TRUE(EndsWithoutTimePassing(engine.clock, [&] { engine.sound.WaitHeard(mark); }));
      EXPECT_LT(engine.sound.Heard(), mark);
    } else {
      // The rest is paced by the clock, as if heard.
      EXPECT_GE(WhileTimePasses(engine.clock, engine.sound, [&] { engine.sound.WaitHeard(mark); }), 200ms);
      EXPECT_EQ(engine.sound.Heard(), mark);
    }
    EXPECT_TRUE(engine.sound.IsSilent());
  }
}

TEST(AudioEngine, MusicAndTheBellPlayInTheBackground) {
  Engine engine(/*realTime=*/true);
  engine.sound.PlayMusic("MB L8 T240 o2 B2>C2E-1.");
  engine.sound.Bell();
  // 2.5 s of music and the bell are queued, the caller did not wait for them.
  EXPECT_LT(engine.device->Written(), 2 * kAudioSampleRate);
  WhileTimePasses(engine.clock, engine.sound, [&] { engine.sound.Flush(); });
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
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate / 10);
  engine.device->Fail();
  const AudioSeconds second = engine.sound.QueueTone(600, Ticks(1.82));
  EXPECT_DOUBLE_EQ(second.Count(), first.Count() + 0.1);
  // The benchmarks read the counts while the writer replaces the device.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) engine.sound.GetStats();
  });
  const std::chrono::nanoseconds took =
      WhileTimePasses(engine.clock, engine.sound, [&] { engine.sound.WaitHeard(second); });
  done = true;
  reader.join();
  // What the lost device still held and the new tone are paced by the clock.
  EXPECT_GE(took, 150ms);
  EXPECT_TRUE(engine.sound.IsSilent());
  EXPECT_EQ(engine.sound.Heard(), second);
}

// Sound missing at the start: the engine paces itself silently until a
// device answers; one that does not is asked again only a while later.
TEST(AudioEngine, ReconnectBringsADeviceBackBetweenPasses) {
  const auto device = MakeDevice(std::int64_t{10} * kAudioSampleRate);
  FakeClock clock;
  FakeClock againClock;
  int opened = 0;
  bool answers = false;
  AudioEngine sound(
      MakeSilentSink(kAudioSampleRate, 0.05, 0, clock), AudioTiming{},
      [&]() -> std::unique_ptr<PcmSink> {
        ++opened;
        if (!answers) return nullptr;
        return std::make_unique<FakeSink>(device, nullptr);
      },
      clock);
  ASSERT_TRUE(sound.IsSilent());
  EXPECT_FALSE(sound.Reconnect());
  EXPECT_FALSE(sound.Reconnect());
  EXPECT_EQ(opened, 1) << "a missing device is not asked at every pass";
  // Paced by the clock meanwhile.
  WhileTimePasses(clock, sound, [&] { sound.WaitHeard(sound.QueueTone(600, Ticks(0.5))); });
  clock.Advance(3s);
  EXPECT_FALSE(sound.Reconnect());
  EXPECT_EQ(opened, 2) << "asked again a few seconds later";

  AudioEngine again(
      MakeSilentSink(kAudioSampleRate, 0.05, 0, againClock), AudioTiming{},
      [&] { return std::make_unique<FakeSink>(device, nullptr); }, againClock);
  EXPECT_TRUE(again.Reconnect());
  EXPECT_FALSE(again.IsSilent());
  const AudioSeconds mark = again.QueueTone(600, Ticks(1.82));
  againClock.Settle();
  ASSERT_EQ(device->Written(), SamplesOf(mark) - SamplesOf(again.Heard()));
  device->PlayAll();
  again.WaitHeard(mark);
  const std::lock_guard lock(device->mutex);
  EXPECT_GT(Peak(device->samples, 0, SamplesOf(mark)), 5000);
}

// A server's flush can take seconds; the writer makes it without the lock,
// so the caller that stopped goes on drawing and queueing meanwhile, and
// what it queues reaches the device after the drop.
TEST(AudioEngine, ACallerGoesOnWhileTheDeviceDrops) {
  Engine engine(/*realTime=*/false, kAudioSampleRate / 4);
  {
    const std::lock_guard lock(engine.device->mutex);
    engine.device->holdDrops = true;
  }
  engine.sound.QueueTone(600, Ticks(18.2));
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), kAudioSampleRate / 4);
  engine.sound.Stop();
  {
    std::unique_lock lock(engine.device->mutex);
    engine.device->changed.wait(lock, [&] { return engine.device->dropping; });
  }
  // The writer is inside the device's drop; a caller held up meanwhile is
  // let go after ten seconds, failing the test.
  AudioSeconds next{0};
  std::future<void> calls = std::async(std::launch::async, [&] {
    EXPECT_EQ(engine.sound.Heard(), AudioSeconds(0.25));
    next = engine.sound.QueueTone(600, Ticks(1.82));
    EXPECT_FALSE(engine.sound.IsSilent());
    EXPECT_EQ(engine.sound.GetStats().freshStarts, 2);
  });
  EXPECT_EQ(calls.wait_for(10s), std::future_status::ready) << "the caller waited for the device";
  {
    const std::lock_guard lock(engine.device->mutex);
    EXPECT_TRUE(engine.device->dropping);
    engine.device->holdDrops = false;
  }
  engine.device->changed.notify_all();
  calls.get();
  engine.clock.Settle();
  EXPECT_EQ(engine.device->Drops(), 1);
  EXPECT_EQ(engine.device->Written(), SamplesOf(next));
}

// A held key's tone: its start goes to the device at once, it is written
// no more than the key's lead ahead of the time the key has been down, and
// the release is a fade that starts where the key came up by the clock,
// written over the tone written ahead; then the engine goes idle.
TEST(AudioEngine, AHeldKeysToneStartsAtOnceStaysShortAheadAndFadesOnRelease) {
  Engine engine;
  const std::int64_t lead = std::llround(AudioTiming{}.keyLeadSeconds * kAudioSampleRate);
  const std::int64_t edge = SampleTimeline::EdgeSamples(1 << 20);
  engine.sound.KeyDown(600);
  engine.clock.Settle();
  ASSERT_EQ(engine.device->Written(), lead);
  // Held, the tone keeps its lead over the time, however little the
  // device has played.
  engine.clock.Advance(100ms);
  EXPECT_EQ(engine.device->Written(), kAudioSampleRate / 10 + lead);
  engine.clock.Advance(3ms);
  const std::int64_t keyed = kAudioSampleRate * 103 / 1000;
  const std::int64_t held = engine.device->Written();
  EXPECT_GE(held, keyed + lead / 2);
  EXPECT_LE(held, keyed + lead);
  engine.sound.KeyUp();
  engine.clock.Settle();
  // The tone written past the release is written again, the fade and then
  // silence, so the device goes on from where it was.
  ASSERT_EQ(engine.device->Written(), held);
  engine.device->PlayAll();
  EXPECT_TRUE(EndsWithoutTimePassing(engine.clock, [&] { engine.sound.Flush(); }));

  const std::lock_guard lock(engine.device->mutex);
  const std::vector<std::int16_t>& got = engine.device->samples;
  EXPECT_LT(Peak(got, 0, 24), 2000) << "starts hard";
  EXPECT_GT(Peak(got, edge, keyed), 15000);
  EXPECT_LT(Peak(got, keyed + edge - 24, keyed + edge), 2000) << "stops hard";
  EXPECT_EQ(Peak(got, keyed + edge, held), 0) << "sounds past its release";
  // One sine from the first sample to the last: no step a 600 Hz tone at
  // the Morse amplitude could not make.
  const int steepest =
      static_cast<int>(std::lround(0.5 * 32767 * 2 * std::numbers::pi * 600 / kAudioSampleRate * 1.2));
  for (std::size_t i = 1; i < got.size(); ++i) {
    ASSERT_LE(std::abs(got[i] - got[i - 1]), steepest) << "a jump at sample " << i;
  }
}

// No step a 600 Hz tone at the Morse amplitude could not make, from the
// silence before the first sample to the last.
void ExpectNoClick(Device& device) {
  const int steepest =
      static_cast<int>(std::lround(0.5 * 32767 * 2 * std::numbers::pi * 600 / kAudioSampleRate * 1.2));
  const std::lock_guard lock(device.mutex);
  int previous = 0;
  for (std::size_t i = 0; i < device.samples.size(); ++i) {
    ASSERT_LE(std::abs(device.samples[i] - previous), steepest) << "a jump at sample " << i;
    previous = device.samples[i];
  }
  if (!device.samples.empty()) {
    EXPECT_LT(std::abs(previous), 2000) << "stops hard";
  }
}

// Where the last sound ends: one past the last sample that is not silent.
std::int64_t SoundEnd(Device& device) {
  const std::lock_guard lock(device.mutex);
  const auto last =
      std::find_if(device.samples.rbegin(), device.samples.rend(), [](std::int16_t v) { return v != 0; });
  return device.samples.rend() - last;
}

// However long the key is held, the tone's release starts that long after
// its start, not a lead later; where the device has already taken in the
// tone written ahead, the release starts where it can, still without a jump.
TEST(AudioEngine, AKeysToneLastsAsLongAsTheKeyIsHeld) {
  const std::int64_t edge = SampleTimeline::EdgeSamples(1 << 20);
  struct Case {
    const char* name;
    std::chrono::microseconds held;
    std::int64_t keptByDevice;  // of the tone written ahead at the release
    std::int64_t released;      // where the release starts
  };
  const std::int64_t ms = kAudioSampleRate / 1000;
  const std::vector<Case> cases{
      {"held a while", 250ms, 0, 250 * ms},
      {"held a dit at 40 wpm", 30ms, 0, 30 * ms},
      {"let go during the attack", 2ms, 0, 2 * ms},
      {"let go before a sample was written", 0ms, 0, 0},
      {"the device has taken in part of the lead", 103ms, 96, 103 * ms + 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.sound.KeyDown(600);
    if (c.held > 0ms) {
      engine.clock.Settle();
      engine.clock.Advance(c.held);
    }
    if (c.keptByDevice > 0) engine.device->Play(c.released);
    engine.sound.KeyUp();
    engine.clock.Settle();
    // A release from full strength takes an edge; one during the attack
    // falls from where the attack had got to. Its last sample may round to
    // silence.
    const std::int64_t fall = std::min(edge, c.released);
    EXPECT_LE(SoundEnd(*engine.device), c.released + fall);
    EXPECT_GE(SoundEnd(*engine.device), c.released + fall - 1);
    ExpectNoClick(*engine.device);
  }
}

// Stop lets a held key go: when the key's tone is all there is, it ends
// with its release edge and the device keeps what it has; when Morse is
// queued as well, everything is dropped. Either way the next press sounds.
TEST(AudioEngine, StopLetsAHeldKeyGoAndTheNextPressSounds) {
  const std::int64_t edge = SampleTimeline::EdgeSamples(1 << 20);
  const std::int64_t lead = std::llround(AudioTiming{}.keyLeadSeconds * kAudioSampleRate);
  for (const bool morseQueued : {false, true}) {
    SCOPED_TRACE(morseQueued ? "Morse queued too" : "only the key");
    // A device that holds a quarter of a second, so queued Morse waits.
    Engine engine(/*realTime=*/false, kAudioSampleRate / 4);
    if (morseQueued) engine.sound.QueueTone(600, Ticks(18.2));
    engine.sound.KeyDown(600);
    engine.clock.Settle();
    const std::int64_t keyFrom = engine.device->Written() - (morseQueued ? 0 : lead);
    engine.clock.Advance(50ms);
    engine.sound.Stop();
    engine.clock.Settle();
    if (morseQueued) {
      EXPECT_EQ(engine.device->Drops(), 1);
    } else {
      EXPECT_EQ(engine.device->Drops(), 0);
      EXPECT_LE(SoundEnd(*engine.device), keyFrom + kAudioSampleRate / 20 + edge);
      EXPECT_GE(SoundEnd(*engine.device), keyFrom + kAudioSampleRate / 20 + edge - 1);
      ExpectNoClick(*engine.device);
    }
    engine.device->PlayAll();
    engine.clock.Advance(100ms);
    const std::int64_t stopped = engine.device->Written();
    engine.sound.KeyDown(600);
    engine.clock.Settle();
    EXPECT_EQ(engine.device->Written(), stopped + lead) << "the next press is not heard";
    engine.sound.KeyUp();
    engine.clock.Settle();
    engine.device->PlayAll();
    EXPECT_TRUE(EndsWithoutTimePassing(engine.clock, [&] { engine.sound.Flush(); }));
  }
}

// A Morse tone queued after a keyed one starts where the keying left the
// device, as after any quiet spell, and its mark counts from there.
TEST(AudioEngine, QueuedSoundAfterKeyingFollowsIt) {
  Engine engine;
  engine.sound.KeyDown(600);
  engine.clock.Settle();
  engine.sound.KeyUp();
  engine.clock.Settle();
  const std::int64_t keyed = engine.device->Written();
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(1.82));
  EXPECT_EQ(SamplesOf(mark), keyed + kAudioSampleRate / 10);
  engine.clock.Settle();
  EXPECT_EQ(engine.device->Written(), SamplesOf(mark));
}

// A device that takes no more and plays nothing holds a wait up only until
// a grace after its mark was due by the clock.
TEST(AudioEngine, AWaitOnAStuckDeviceEndsAfterItsGrace) {
  Engine engine(/*realTime=*/false, kAudioSampleRate / 10);
  const AudioSeconds mark = engine.sound.QueueTone(600, Ticks(18.2));  // one second
  const std::chrono::nanoseconds took =
      WhileTimePasses(engine.clock, engine.sound, [&] { engine.sound.WaitHeard(mark); });
  EXPECT_GE(took, 3s);  // the second and two of grace
  EXPECT_EQ(engine.sound.Heard(), AudioSeconds(0));
}

// Band conditions, as the engine sees them: an effect whose bed is easy to
// take out again (a fixed level of alternating sign, so every sample of it
// is known), which keeps every block of the wanted signal it is given and
// fades out in a straight line over a tenth of a second when asked.
struct AirLog {
  std::mutex mutex;
  std::vector<float> wanted;  // the Morse as the effect got it, block after block
  bool fadeAsked = false;
  bool gone = false;  // the engine let it go
};

class TestAir : public AirEffect {
 public:
  static constexpr float kLevel = 0.05f;
  static constexpr std::int64_t kFade = kAudioSampleRate / 10;
  explicit TestAir(std::shared_ptr<AirLog> log) : log_(std::move(log)) {}
  ~TestAir() override {
    const std::lock_guard lock(log_->mutex);
    log_->gone = true;
  }
  TestAir(const TestAir&) = delete;
  TestAir& operator=(const TestAir&) = delete;
  static float Bed(std::int64_t n) { return n % 2 == 0 ? -kLevel : kLevel; }
  void Process(std::span<float> block) override {
    {
      const std::lock_guard lock(log_->mutex);
      log_->wanted.insert(log_->wanted.end(), block.begin(), block.end());
    }
    for (float& sample : block) {
      if (fading_) left_ = std::max<std::int64_t>(0, left_ - 1);
      sample += Bed(n_++) * static_cast<float>(left_) / kFade;
    }
  }
  void FadeOut() override {
    fading_ = true;
    const std::lock_guard lock(log_->mutex);
    log_->fadeAsked = true;
  }
  bool Faded() const override { return fading_ && left_ == 0; }

 private:
  std::shared_ptr<AirLog> log_;
  std::int64_t n_ = 0;
  std::int64_t left_ = kFade;
  bool fading_ = false;
};

const std::int64_t kLead = std::llround(AudioTiming{}.airLeadSeconds * kAudioSampleRate);

// Runs `wait` while the device plays everything it gets and the clock goes on.
template <typename Wait>
void WhileDevicePlays(Engine& engine, Wait wait) {
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done) {
      engine.device->PlayAll();
      engine.clock.Advance(1ms);
    }
  });
  wait();
  done = true;
  ticker.join();
}

TEST(AudioEngine, UnderBandConditionsTheBedPlaysOnAndTonesKeepTheirSamples) {
  Engine engine;
  auto log = std::make_shared<AirLog>();
  engine.sound.SetAir(std::make_unique<TestAir>(log));
  engine.clock.Settle();
  // Nothing queued: the bed alone, kept a short lead ahead of the listener.
  EXPECT_EQ(engine.device->Written(), kLead);
  engine.device->Play(kLead / 3);
  engine.clock.Advance(kRefill);
  EXPECT_EQ(engine.device->Written(), kLead + kLead / 3);
  // Past the swell, into a stretch where the device took it all.
  while (engine.device->Written() < 3 * kAudioSampleRate / 2) {
    engine.device->PlayAll();
    engine.clock.Advance(kRefill);
  }
  engine.device->PlayAll();
  engine.clock.Advance(kRefill);
  engine.clock.Settle();
  const std::int64_t start = engine.device->Written();
  EXPECT_EQ(start - SamplesOf(engine.sound.Heard()), kLead) << "the listener is a lead behind the writer";

  // A text queued while the bed plays starts where the writer is, no later,
  // and all of it goes to the device at once, as without conditions.
  SampleTimeline ideal;
  std::vector<float> skipped(static_cast<std::size_t>(start));
  ideal.MixInto(skipped);
  AudioSeconds mark{0};
  for (const Request& r : kRequests) {
    const Ticks ticks(r.ticks);
    mark = r.hz > 0 ? engine.sound.QueueTone(r.hz, ticks) : engine.sound.QueuePause(ticks);
    r.hz > 0 ? ideal.Tone(r.hz, ticks, 0.5) : ideal.Pause(ticks);
  }
  EXPECT_EQ(SamplesOf(mark), ideal.End());
  engine.clock.Settle();
  EXPECT_EQ(engine.device->Written(), ideal.End()) << "no bed past the Morse while it is ahead of the lead";
  WhileDevicePlays(engine, [&] { engine.sound.WaitHeard(mark); });
  EXPECT_GE(engine.sound.Heard(), mark);

  std::vector<float> morse(static_cast<std::size_t>(ideal.End() - start), 0.0f);
  ideal.MixInto(morse);
  const std::lock_guard airLock(log->mutex);
  const std::lock_guard deviceLock(engine.device->mutex);
  const std::vector<std::int16_t>& got = engine.device->samples;
  ASSERT_GE(log->wanted.size(), static_cast<std::size_t>(ideal.End()));
  ASSERT_GE(got.size(), static_cast<std::size_t>(ideal.End()));
  // The effect got the Morse on its exact samples, silence around it, and
  // the device got the effect's output: the swell over the first second
  // (half way at half a second), then Morse and bed in full.
  int wrongIn = 0;
  int wrongOut = 0;
  for (std::int64_t i = 0; i < ideal.End(); ++i) {
    const auto at = static_cast<std::size_t>(i);
    const float wanted = i < start ? 0.0f : morse[static_cast<std::size_t>(i - start)];
    if (std::abs(log->wanted[at] - wanted) > 1e-6f && wrongIn++ == 0)
      ADD_FAILURE() << "effect's input at " << i;
    if (i < kAudioSampleRate) continue;
    if (std::abs(got[at] - std::lround((wanted + TestAir::Bed(i)) * 32767.0f)) > 1 && wrongOut++ == 0) {
      ADD_FAILURE() << "device at " << i;
    }
  }
  EXPECT_EQ(wrongIn, 0);
  EXPECT_EQ(wrongOut, 0);
  EXPECT_EQ(got[0], 0) << "the bed swells in from nothing";
  EXPECT_NEAR(got[kAudioSampleRate / 2], TestAir::Bed(kAudioSampleRate / 2) * 32767.0f / 2, 2);
}

TEST(AudioEngine, AtTheEndTheBedFadesOutAndTheEngineWritesNothingOfItsOwn) {
  Engine engine;
  auto log = std::make_shared<AirLog>();
  engine.sound.SetAir(std::make_unique<TestAir>(log));
  WhileDevicePlays(engine, [&] {
    engine.sound.QueuePause(Ticks(18.2));  // past the swell
    engine.sound.WaitHeard(engine.sound.QueueTone(600, Ticks(1.82)));
    engine.sound.EndAir();
  });
  {
    const std::lock_guard lock(log->mutex);
    EXPECT_TRUE(log->fadeAsked);
    EXPECT_TRUE(log->gone) << "the faded effect was let go";
  }
  const std::int64_t written = engine.device->Written();
  EXPECT_EQ(SamplesOf(engine.sound.Heard()), written) << "EndAir returned once the fade was heard";
  {
    // The fade's last tenth of a second, then silence to the end.
    const std::lock_guard lock(engine.device->mutex);
    const std::vector<std::int16_t>& got = engine.device->samples;
    std::int64_t quiet = written;
    while (quiet > 0 && got[static_cast<std::size_t>(quiet - 1)] == 0) --quiet;
    EXPECT_GE(Peak(got, quiet - TestAir::kFade, quiet - TestAir::kFade + 100), 1500);
    EXPECT_LT(Peak(got, quiet - 100, quiet), 100) << "the bed faded, it did not stop short";
  }
  engine.clock.Advance(1s);
  EXPECT_EQ(engine.device->Written(), written) << "no sound of its own once the bed has gone";
  // The next tone is the first thing in the device, as without conditions.
  const AudioSeconds next = engine.sound.QueueTone(600, Ticks(1.82));
  engine.clock.Settle();
  EXPECT_EQ(engine.device->Written(), SamplesOf(next));
  EXPECT_EQ(SamplesOf(next), written + kAudioSampleRate / 10);
  const std::lock_guard lock(engine.device->mutex);
  EXPECT_GT(Peak(engine.device->samples, written, written + 200), 1000);
}

// Without a device there is nothing to hear the bed on: the effect is never
// run and the end does not wait.
TEST(AudioEngine, ASilentEngineIgnoresBandConditions) {
  FakeClock clock;
  AudioEngine sound(MakeSilentSink(kAudioSampleRate, 0.05, 0, clock), AudioTiming{}, {}, clock);
  auto log = std::make_shared<AirLog>();
  sound.SetAir(std::make_unique<TestAir>(log));
  clock.Advance(100ms);
  EXPECT_TRUE(EndsWithoutTimePassing(clock, [&] { sound.EndAir(); }));
  const std::lock_guard lock(log->mutex);
  EXPECT_TRUE(log->wanted.empty());
  EXPECT_TRUE(log->gone);
}

}  // namespace
}  // namespace platform
