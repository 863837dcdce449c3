/*
 * Runs one writer thread that mixes the Morse and music timelines into small 16-bit chunks and
 * writes them to the sink, while Tone and Pause callers block until only the return lead of their
 * request is still unrendered. Timelines, stop flag and stats are shared under the
 * priority-inheriting mutex; the sink write itself runs unlocked. The writer wakes callers on
 * rendered_ after each chunk and sleeps on work_ once idleSeconds pass without work.
 */
#include "platform/audio_engine.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/music.h"

namespace platform {
namespace {

constexpr double kMusicAmplitude = 0.35;
// The PC's BEEP: 800 Hz for a quarter second.
constexpr double kBellHz = 800;
constexpr double kBellSeconds = 0.25;
// Background effects beyond this much queued are dropped, as a full PC music
// buffer would, so a key held down cannot queue minutes of error sounds.
constexpr double kMaxMusicAheadSeconds = 6;

// The writer must not be kept from the device longer than its few
// milliseconds of buffer, even while the machine is busy. Real-time priority
// is what audio programs ask for; where it is not permitted the writer runs at
// normal priority.
void RaiseWriterPriority() {
  sched_param param{};
  // Caps the real-time priority at 10, or the system maximum if lower; the result of the set call
  // is ignored, so a refusal leaves normal priority.
  param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// Never fewer than one sample, so a zero duration still gives a positive chunk or lead: Samples(0)
// is 1.
std::int64_t Samples(double seconds) {
  return std::max<std::int64_t>(1, std::llround(seconds * kAudioSampleRate));
}

}  // namespace

InheritingMutex::InheritingMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}

InheritingMutex::~InheritingMutex() { pthread_mutex_destroy(&mutex_); }

void InheritingMutex::lock() { pthread_mutex_lock(&mutex_); }

void InheritingMutex::unlock() { pthread_mutex_unlock(&mutex_); }

AudioEngine::AudioEngine(std::unique_ptr<PcmSink> sink, AudioTiming timing)
    : sink_(std::move(sink)),
      timing_(timing),
      chunkSamples_(Samples(timing.chunkSeconds)),
      returnLeadSamples_(Samples(timing.returnLeadSeconds)),
      silent_(sink_->IsSilent()) {
  writer_ = std::thread([this] { WriterLoop(); });
}

AudioEngine::~AudioEngine() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so the writer's wait predicates cannot miss it; the writer's last notify
    // then wakes any caller still waiting on rendered_.
    stop_ = true;
  }
  work_.notify_all();
  writer_.join();
}

template <typename Append>
void AudioEngine::Request(Append append) {
  std::unique_lock lock(mutex_);
  // A position past End means the timeline had run dry; it counts as late only within a second of
  // the previous return, so a break between passes is not counted.
  if (morse_.Position() > morse_.End() &&
      std::chrono::steady_clock::now() - lastReturn_ < std::chrono::seconds(1)) {
    ++stats_.lateRequests;
  }
  append();
  work_.notify_one();
  // The lock is dropped around BeforeWait, then the caller sleeps until all but returnLeadSamples_
  // of the queue is rendered or the engine stops.
  if (morse_.Ahead() > returnLeadSamples_) {
    lock.unlock();
    BeforeWait();
    lock.lock();
    rendered_.wait(lock, [this] { return stop_ || morse_.Ahead() <= returnLeadSamples_; });
  }
  lastReturn_ = std::chrono::steady_clock::now();
}

AudioEngine::Stats AudioEngine::GetStats() {
  const std::lock_guard lock(mutex_);
  Stats stats = stats_;
  stats.deviceUnderflows = sink_->Underflows();
  return stats;
}

void AudioEngine::Tone(double frequencyHz, double ticks) {
  Request([&] { morse_.Tone(frequencyHz, ticks, kMorseAmplitude); });
}

void AudioEngine::Pause(double ticks) {
  Request([&] { morse_.Pause(ticks); });
}

void AudioEngine::PlayMusic(std::string_view macro) {
  const std::vector<MusicNote> notes = ParseMusic(macro);
  {
    const std::lock_guard lock(mutex_);
    const std::int64_t limit = Samples(kMaxMusicAheadSeconds);
    for (const MusicNote& note : notes) {
      // Once six seconds of music are queued the rest of the string is dropped; a note with zero
      // frequency adds only its rest.
      if (music_.Ahead() >= limit) break;
      const double rest = note.seconds - note.soundSeconds;
      if (note.frequencyHz > 0 && note.soundSeconds > 0) {
        music_.Tone(note.frequencyHz, note.soundSeconds * kTicksPerSecond, kMusicAmplitude);
      }
      if (rest > 0) music_.Pause(rest * kTicksPerSecond);
    }
  }
  work_.notify_one();
}

void AudioEngine::Bell() {
  {
    const std::lock_guard lock(mutex_);
    if (music_.Ahead() < Samples(kMaxMusicAheadSeconds)) {
      music_.Tone(kBellHz, kBellSeconds * kTicksPerSecond, kMusicAmplitude);
    }
  }
  work_.notify_one();
}

void AudioEngine::Flush() {
  std::unique_lock lock(mutex_);
  rendered_.wait(lock, [this] { return stop_ || !HasWork(); });
}

void AudioEngine::RenderChunk(std::span<std::int16_t> out) {
  std::vector<float> mix(out.size(), 0.0f);
  morse_.MixInto(mix);
  music_.MixInto(mix);
  // Clamping before scaling keeps an overloaded mix in range: 1.3 becomes 32767, 0.5 becomes
  // 16384.
  std::transform(mix.begin(), mix.end(), out.begin(), [](float s) {
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
}

void AudioEngine::WriterLoop() {
  using Clock = std::chrono::steady_clock;
  RaiseWriterPriority();
  std::vector<std::int16_t> chunk(static_cast<std::size_t>(chunkSamples_));
  const auto idleLimit = std::chrono::duration<double>(timing_.idleSeconds);
  auto lastWork = Clock::now();
  auto lastWrite = lastWork;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (HasWork()) {
      lastWork = Clock::now();
    } else if (Clock::now() - lastWork > idleLimit) {
      rendered_.notify_all();
      work_.wait(lock, [this] { return stop_ || HasWork(); });
      if (stop_) break;
      sink_->Resume();
      lastWork = Clock::now();
      // Restarting the write clock keeps the idle wait out of the next cycle's measurement.
      lastWrite = lastWork;
    }
    RenderChunk(chunk);
    lock.unlock();
    rendered_.notify_all();
    const double cycle = std::chrono::duration<double>(Clock::now() - lastWrite).count();
    // Written without the lock so callers can queue their next request while the sink blocks.
    const bool written = sink_->Write(chunk);
    lastWrite = Clock::now();
    if (!written) {
      // The server or device went away: keep the pace without sound.
      sink_ = MakeSilentSink(kAudioSampleRate, timing_.bufferSeconds);
      silent_ = true;
    }
    lock.lock();
    stats_.longestWriterCycleSeconds = std::max(stats_.longestWriterCycleSeconds, cycle);
  }
  rendered_.notify_all();
}

}  // namespace platform
