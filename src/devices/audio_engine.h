#pragma once
// The Sound device over a PcmSink: one Morse timeline and one background
// timeline for music strings and the bell, mixed by a writer thread.
//
// The writer hands over everything queued as soon as the device takes it, up
// to `bufferSeconds` ahead of the listener, so the sound is in the device (or
// the sound server) before it is due and a stall of this program is not
// heard. Without band conditions it never writes sound of its own: a new
// tone after a quiet spell is the first thing in the device and starts at
// once. While sound is
// pending the writer wakes to top the device up every `refillSeconds`, and
// when the mark a caller waits for is due by the device's clock; it
// publishes how far the listener has heard and wakes a waiting caller
// through a descriptor once its mark is reached, so the caller's thread
// blocks in one poll() on that and on whatever else it watches.
//
// With band conditions on (SetAir until EndAir) it does write sound of its
// own: every block of the Morse timeline, silence between the tones
// included, goes through the effect, and the writer keeps the device going
// without a break. Beyond the Morse queued it stays only `airLeadSeconds`
// ahead of the listener by the device's own count, so a tone queued while
// the bed plays starts that soon: at the write position, a new run of the
// timeline, its edges exact from there. The effect runs on the writer
// outside the lock; the bed swells in by a crossfade from the plain Morse
// to the effect's output over its first second, made here so that every
// effect starts softly, and fades out by the effect's own FadeOut.
//
// Only the writer calls the sink, and never while it holds the lock the
// callers take: under the lock it takes what to do (samples to render, a
// drop asked for, the mark awaited), lets go, talks to the device, and takes
// the lock again briefly to publish what it heard. src/README.md ("Threads
// and locks") has the whole picture.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/audio_sinks.h"
#include "platform/audio_timeline.h"
#include "platform/sidetone.h"
#include "platform/sound.h"

namespace platform {

struct AudioTiming {
  double chunkSeconds = 0.005;  // rendered and written at a time
  double bufferSeconds = 2;     // written ahead of the listener at most
  double refillSeconds = 0.05;  // the writer tops the device up this often
  double checkSeconds = 0.002;  // its look at the clock when a mark is near
  // While a key is down its tone is written this far ahead of the time it
  // has been down and no further: what a server held up that long still
  // has to play. On release the part past the key's time is taken back
  // and written again as the fade, so the lead does not lengthen the tone.
  double keyLeadSeconds = 0.040;
  // Band conditions on: how far ahead of the listener the bed is written
  // while no Morse is queued, three refills, so a busy machine does not
  // break it and a new tone is not held back long.
  double airLeadSeconds = 0.15;
};

class AudioEngine : public Sound {
 public:
  // `reopen` opens the device again when sound was missing or lost; none
  // means the engine stays silent once it is.
  using Opener = std::function<std::unique_ptr<PcmSink>()>;
  // Every time it goes by (its timed waits too) comes from `clock`.
  explicit AudioEngine(std::unique_ptr<PcmSink> sink, AudioTiming timing = {}, Opener reopen = {},
                       AudioClock& clock = SteadyAudioClock());
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  AudioSeconds QueueTone(double frequencyHz, Ticks ticks) override;
  AudioSeconds QueuePause(Ticks ticks) override;
  void WaitHeard(AudioSeconds mark) override;
  AudioSeconds Heard() override;
  void Stop() override;
  AudioSeconds QueueSweep(std::span<const SweepStep> steps) override;
  void KeyDown(double frequencyHz) override;
  void KeyUp() override;
  void SetRise(double riseSeconds) override;
  void PlayMusic(std::string_view macro) override;
  void Bell() override;
  bool IsSilent() const override;
  // Only while nothing is queued or sounding: not while a bed plays.
  bool Reconnect() override;
  void SetAir(std::unique_ptr<AirEffect> air) override;
  void EndAir() override;

  // Blocks until everything queued, music included, has been heard (or the
  // engine is shutting down).
  void Flush();

  // Counts for the benchmarks: requests that found the device run dry (a
  // fresh start; in continuous sending only the first should), the most
  // the writer came back later than it meant to while sound was pending,
  // and the times the device itself ran out.
  struct Stats {
    std::int64_t freshStarts = 0;
    double longestWriterCycleSeconds = 0;
    int deviceUnderflows = 0;
    // Where the tone of the key last pressed starts on the Morse timeline,
    // and when the writer handed its first samples to the device.
    std::int64_t keyStartSample = 0;
    AudioClock::TimePoint keyStartWrittenAt{};
  };
  Stats GetStats();

  // The audio clock at its last reading from the device, and when that was
  // taken: the benchmarks work out from it when a given sample was played.
  struct ClockReading {
    AudioSeconds heard;
    AudioClock::TimePoint at;
  };
  ClockReading LastClockReading();

 private:
  using Lock = std::unique_lock<InheritingMutex>;
  using TimePoint = AudioClock::TimePoint;
  template <typename Append>
  AudioSeconds Queue(Append append);
  void WriterLoop();
  bool HasWork() const { return !morse_.Idle() || !music_.Idle() || sidetone_.Sounding(); }
  bool WriteAvailable(Lock& lock);
  std::int64_t Wanted(TimePoint now) const;
  std::int64_t KeyAhead(TimePoint now) const;
  void PlaceRelease(Lock& lock);
  void MixChunk(std::int64_t n, TimePoint now);
  std::int64_t MixRewrite(std::int64_t room);
  void ReleaseKey();
  void PublishHeard(std::int64_t pending, TimePoint now);
  template <typename Done>
  void Await(Lock& lock, std::int64_t awaited, Done done, TimePoint due);
  void WakeWaiter();
  void ReplaceLostSink(Lock& lock);
  std::span<const std::int16_t> Convert(std::int64_t samples);
  void ApplyAir(std::int64_t samples);
  void TakeAir(std::unique_ptr<AirEffect> given, bool fade);
  bool LetFadedAirGo();
  double SleepSeconds(TimePoint now, std::int64_t heardBefore) const;
  void AirGone();
  // What EndAir waits for: the effect let go and its last sound heard.
  bool AirEndHeard() const { return airEndAwaited_ && !airOn_ && heardSamples_ >= airEnd_; }

  AudioClock& clock_;
  AudioTiming timing_;
  std::int64_t chunkSamples_;
  std::int64_t keyLeadSamples_;

  // The writer's own: no other thread touches them.
  std::unique_ptr<PcmSink> sink_;
  std::vector<float> mix_;         // preallocated, so the writer allocates
  std::vector<std::int16_t> pcm_;  // nothing while it plays
  // Band conditions: the effect in use, the music and the plain Morse of a
  // chunk kept apart for it, the samples it has made and where its fade-out
  // began (negative: not yet).
  std::unique_ptr<AirEffect> air_;
  std::vector<float> musicBlock_;
  std::vector<float> dry_;
  std::int64_t airSamples_ = 0;
  std::int64_t airFadeFrom_ = -1;
  // When the last samples went out and how many were pending then: a device
  // that keeps reporting some pending long after that has played them.
  TimePoint lastWrite_;
  std::int64_t pendingAtLastWrite_ = 0;
  int retiredUnderflows_ = 0;  // counted by devices since replaced
  // Samples taken back from the device to be written again: a held key's
  // tone written ahead of a release that came sooner.
  std::int64_t rewrite_ = 0;

  // Everything below is shared and guarded by mutex_.
  mutable InheritingMutex mutex_;
  std::condition_variable_any work_;   // the writer waits here
  const std::function<bool()> awake_;  // what ends its wait: wake_ or stop_
  // An eventfd: readable when a waiting caller should look again (its mark
  // reached, its wait's time up, a stop, a lost device, shutdown).
  int wakeFd_;
  SampleTimeline morse_;
  SampleTimeline music_;
  Sidetone sidetone_;
  TimePoint keyedAt_;              // when the key held now went down
  std::int64_t keyWritten_ = 0;    // and the samples written since
  std::int64_t keyStart_ = 0;      // where its tone starts on the timeline
  TimePoint keyUpAt_;              // when it came up
  bool releaseToPlace_ = false;    // and the writer is yet to put the release there
  std::int64_t heardSamples_ = 0;  // on the Morse timeline
  TimePoint heardAt_;              // when it was read
  std::int64_t awaited_ = 0;       // the mark a caller waits for
  TimePoint waitDue_;              // when its wait ends regardless
  bool waiting_ = false;           // and whether one does
  bool wake_ = false;
  bool drop_ = false;  // the device's sound is to be dropped
  bool stop_ = false;
  bool silent_;
  Stats stats_;
  Opener reopen_;
  std::unique_ptr<PcmSink> reopened_;  // handed to the writer by Reconnect
  // Band conditions: an effect handed to the writer, whether one is on (from
  // SetAir until the writer lets it go), its fade-out asked for, the end of
  // its last sample on the Morse timeline and whether EndAir waits for it.
  std::unique_ptr<AirEffect> airGiven_;
  bool airOn_ = false;
  bool airFading_ = false;
  std::int64_t airEnd_ = 0;
  bool airEndAwaited_ = false;
  TimePoint nextReconnect_{};
  std::thread writer_;
};

}  // namespace platform
