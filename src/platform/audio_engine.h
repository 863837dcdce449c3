#pragma once
// The Sound device over a PcmSink: one Morse timeline the caller waits on and
// one background timeline for music strings and the bell, mixed by a writer
// thread that feeds the sink in small chunks.
//
// A tone or pause request returns once only `returnLeadSeconds` of it is still
// unrendered; with the chunk being written and the sink's buffer that keeps a
// few tens of milliseconds queued ahead of the listener, so the next request
// is always in before the device runs dry and keys are polled between
// elements. While nothing plays the writer feeds silence for `idleSeconds`
// (so a pass's first element meets a running device), then stops writing so
// that an idle program costs no CPU; the devices hold the next start until
// their buffer is full again, so the first tone is never clipped.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/audio_sinks.h"
#include "platform/audio_timeline.h"
#include "platform/sound.h"

namespace platform {

// A mutex with priority inheritance: a caller of normal priority that is
// preempted while holding it lends the real-time writer's priority until it
// lets go, so the writer is never held up behind the busy machine.
class InheritingMutex {
 public:
  InheritingMutex();
  ~InheritingMutex();
  InheritingMutex(const InheritingMutex&) = delete;
  InheritingMutex& operator=(const InheritingMutex&) = delete;
  // Lower case: std::lock_guard and std::unique_lock call these names.
  void lock();    // NOLINT(readability-identifier-naming)
  void unlock();  // NOLINT(readability-identifier-naming)

 private:
  pthread_mutex_t mutex_;
};

struct AudioTiming {
  double chunkSeconds = 0.0025;
  double bufferSeconds = 0.025;  // the sink's target
  double returnLeadSeconds = 0.020;
  double idleSeconds = 2.0;
};

class AudioEngine : public Sound {
 public:
  explicit AudioEngine(std::unique_ptr<PcmSink> sink, AudioTiming timing = {});
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  void Tone(double frequencyHz, double ticks) override;
  void Pause(double ticks) override;
  void Sweep(std::span<const SweepStep> steps) override;
  void PlayMusic(std::string_view macro) override;
  void Bell() override;
  bool IsSilent() const override { return silent_; }

  // Blocks until everything queued, music included, has been rendered.
  void Flush();

  // Counts for the benchmarks: requests that found the Morse timeline already
  // run dry less than a second after the previous one returned (the caller
  // was late and a gap went out), the longest the writer was away from the
  // device between two chunks, and the dropouts the device reported.
  struct Stats {
    std::int64_t lateRequests = 0;
    double longestWriterCycleSeconds = 0;
    int deviceUnderflows = 0;
  };
  Stats GetStats();

 private:
  template <typename Append>
  void Request(Append append);
  void WriterLoop();
  bool HasWork() const { return !morse_.Idle() || !music_.Idle(); }
  void RenderChunk(std::span<std::int16_t> out);

  std::unique_ptr<PcmSink> sink_;
  AudioTiming timing_;
  std::int64_t chunkSamples_;
  std::int64_t returnLeadSamples_;
  std::atomic<bool> silent_;

  InheritingMutex mutex_;
  std::condition_variable_any work_;      // the writer waits here while idle
  std::condition_variable_any rendered_;  // callers wait here for their request
  SampleTimeline morse_;
  SampleTimeline music_;
  bool stop_ = false;
  Stats stats_;
  std::chrono::steady_clock::time_point lastReturn_;
  std::thread writer_;
};

}  // namespace platform
