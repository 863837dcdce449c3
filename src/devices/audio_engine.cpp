#include "devices/audio_engine.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <numbers>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/music.h"

namespace platform {
namespace {

constexpr int kReconnectEverySeconds = 3;

constexpr double kMusicAmplitude = 0.35;
// The PC's BEEP: 800 Hz for a quarter second.
constexpr double kBellHz = 800;
constexpr AudioSeconds kBellLength{0.25};
// Background effects beyond this much queued are dropped, as a full PC music
// buffer would, so a key held down cannot queue minutes of error sounds.
constexpr double kMaxMusicAheadSeconds = 6;
// A wait for a mark ends at the latest this long after the mark is due by the
// real clock, so a device that stops answering slows the program, never
// hangs it.
constexpr double kWaitGraceSeconds = 2;
// A device still reporting sound pending this long after it should have
// played it out has played it (some report their own latency for ever).
constexpr double kDrainGraceSeconds = 0.2;
// Band conditions: an effect still not faded this long after its fade-out
// was asked for is let go regardless.
constexpr double kAirFadeOutLimitSeconds = 5;

// The writer must reach the device whenever it has room, even while the
// machine is busy. Real-time priority is what audio programs ask for; where
// it is not permitted the writer runs at normal priority.
void RaiseWriterPriority() {
  sched_param param{};
  param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

std::int64_t Samples(double seconds) {
  return std::max<std::int64_t>(1, std::llround(seconds * kAudioSampleRate));
}

double Seconds(std::int64_t samples) { return static_cast<double>(samples) / kAudioSampleRate; }

// The audio clock counts samples of the Morse timeline heard.
AudioSeconds Mark(std::int64_t samples) { return AudioSeconds(Seconds(samples)); }
std::int64_t MarkSamples(AudioSeconds mark) { return std::llround(mark.Count() * kAudioSampleRate); }

AudioClock::TimePoint::duration Duration(double seconds) {
  return std::chrono::duration_cast<AudioClock::TimePoint::duration>(std::chrono::duration<double>(seconds));
}

int MakeWakeFd() {
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  return fd;
}

}  // namespace

AudioEngine::AudioEngine(std::unique_ptr<PcmSink> sink, AudioTiming timing, Opener reopen, AudioClock& clock)
    : clock_(clock),
      timing_(timing),
      chunkSamples_(Samples(timing.chunkSeconds)),
      keyLeadSamples_(Samples(timing.keyLeadSeconds)),
      sink_(std::move(sink)),
      mix_(static_cast<std::size_t>(chunkSamples_)),
      pcm_(static_cast<std::size_t>(chunkSamples_)),
      musicBlock_(static_cast<std::size_t>(chunkSamples_)),
      dry_(static_cast<std::size_t>(chunkSamples_)),
      awake_([this] { return stop_ || wake_; }),
      wakeFd_(MakeWakeFd()),
      silent_(sink_->IsSilent()),
      reopen_(std::move(reopen)) {
  const SignalsBlocked blocked;
  writer_ = std::thread([this] { WriterLoop(); });
}

AudioEngine::~AudioEngine() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  writer_.join();
  close(wakeFd_);
}

template <typename Append>
AudioSeconds AudioEngine::Queue(Append append) {
  std::int64_t end = 0;
  {
    const std::lock_guard lock(mutex_);
    if (morse_.Idle() && heardSamples_ >= morse_.Position()) ++stats_.freshStarts;
    append();
    end = morse_.End();
    wake_ = true;
  }
  work_.notify_one();
  return Mark(end);
}

AudioSeconds AudioEngine::QueueTone(double frequencyHz, Ticks ticks) {
  return Queue([&] { morse_.Tone(frequencyHz, ticks, kMorseAmplitude); });
}

AudioSeconds AudioEngine::QueuePause(Ticks ticks) {
  return Queue([&] { morse_.Pause(ticks); });
}

void AudioEngine::SetRise(double riseSeconds) {
  const std::lock_guard lock(mutex_);
  morse_.SetRise(riseSeconds);
}

void AudioEngine::WaitHeard(AudioSeconds mark) {
  Lock lock(mutex_);
  // A mark past everything queued (its sound was dropped) is reached when
  // the rest is heard.
  const auto target = [&] { return std::min<std::int64_t>(MarkSamples(mark), morse_.End()); };
  if (heardSamples_ >= target()) return;
  lock.unlock();
  BeforeWait();
  lock.lock();
  const TimePoint due = clock_.Now() + Duration(Seconds(std::max<std::int64_t>(0, target() - heardSamples_)) +
                                                kWaitGraceSeconds);
  const bool endOnLoss = Watch().endOnLoss;
  Await(
      lock, target(), [&] { return heardSamples_ >= target() || (endOnLoss && silent_); }, due);
}

// Blocks in one poll() on the wake descriptor and the watched one until
// `done` (checked under the lock), shutdown or `due` by the engine's clock;
// the writer looks at the clock and wakes this wait when it is due. The
// watch's hook runs with the lock released: it may stop the sound.
template <typename Done>
void AudioEngine::Await(Lock& lock, std::int64_t awaited, Done done, TimePoint due) {
  const WaitWatch& watch = Watch();
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {watch.fd, POLLIN, 0}};
  while (!stop_ && !done() && clock_.Now() < due) {
    awaited_ = awaited;
    waitDue_ = due;
    waiting_ = true;
    wake_ = true;
    lock.unlock();
    work_.notify_one();
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
    const bool failed = ready < 0 && errno != EINTR;  // EINTR, a signal: look again
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      if (read(wakeFd_, &count, sizeof(count)) < 0) {
        // Another look found it empty already: nothing was lost.
      }
    }
    if (ready > 0 && fds[1].fd >= 0 && fds[1].revents != 0) {
      if ((fds[1].revents & POLLIN) != 0 && watch.onReady) {
        watch.onReady();
      } else {
        fds[1].fd = -1;  // closed or broken: no more to hear from it
      }
    }
    lock.lock();
    if (failed) break;
  }
  waiting_ = false;
}

AudioSeconds AudioEngine::Heard() {
  const std::lock_guard lock(mutex_);
  return Mark(heardSamples_);
}

// The queued sound is forgotten here and the audio clock moves to its end at
// once; the device's own buffer is emptied by the writer, before it writes
// anything queued after this.
//
// A held key is let go. When its tone is all the device holds, nothing is
// dropped: the tone ends with its release edge, as on KeyUp; otherwise it
// goes with the rest.
void AudioEngine::Stop() {
  {
    const std::lock_guard lock(mutex_);
    const bool onlyKey = sidetone_.Sounding() && !airOn_ && std::max(morse_.End(), music_.End()) <= keyStart_;
    ReleaseKey();
    heardSamples_ = std::max(heardSamples_, morse_.Position());
    if (!onlyKey) {
      morse_.Drop();
      sidetone_.Silence();
      releaseToPlace_ = false;
      drop_ = true;
    }
    wake_ = true;
  }
  work_.notify_one();
  WakeWaiter();
}

bool AudioEngine::IsSilent() const {
  const std::lock_guard lock(mutex_);
  return silent_;
}

// Only while nothing is queued or sounding, so the new device starts with
// the audio clock where the old one left it; a device that is still away is
// asked again a few seconds later, not at every call.
bool AudioEngine::Reconnect() {
  {
    const std::lock_guard lock(mutex_);
    if (!silent_) return true;
    const TimePoint now = clock_.Now();
    if (!reopen_ || now < nextReconnect_ || HasWork() || heardSamples_ < morse_.Position()) return false;
    nextReconnect_ = now + std::chrono::seconds(kReconnectEverySeconds);
  }
  std::unique_ptr<PcmSink> device = reopen_();  // connecting may take a while: not under the lock
  if (!device || device->IsSilent()) return false;
  {
    const std::lock_guard lock(mutex_);
    if (HasWork() || heardSamples_ < morse_.Position()) return false;  // a request came in meanwhile
    // The writer puts it in place before it writes again: it may be inside
    // a write to the stand-in right now.
    reopened_ = std::move(device);
    silent_ = false;
    wake_ = true;
  }
  work_.notify_one();
  return true;
}

AudioSeconds AudioEngine::QueueSweep(std::span<const SweepStep> steps) {
  return Queue([&] { morse_.Sweep(steps, kMorseAmplitude); });
}

// The writer hands the tone's start to the device at once, and while the key
// is held writes it keyLeadSeconds ahead of the time it has been down.
void AudioEngine::KeyDown(double frequencyHz) {
  const TimePoint now = clock_.Now();
  {
    const std::lock_guard lock(mutex_);
    if (!sidetone_.Keyed()) {
      keyedAt_ = now;
      keyWritten_ = 0;
      releaseToPlace_ = false;
    }
    sidetone_.KeyDown(frequencyHz);
    wake_ = true;
  }
  work_.notify_one();
}

void AudioEngine::KeyUp() {
  {
    const std::lock_guard lock(mutex_);
    ReleaseKey();
    wake_ = true;
  }
  work_.notify_one();
}

// Under the lock: the release is due where the key has been down for as
// long as it was held, by the engine's clock; the writer puts it there.
void AudioEngine::ReleaseKey() {
  if (!sidetone_.Keyed()) return;
  keyUpAt_ = clock_.Now();
  releaseToPlace_ = true;
  sidetone_.KeyUp();
}

void AudioEngine::PlayMusic(std::string_view macro) {
  const std::vector<MusicNote> notes = ParseMusic(macro);
  {
    const std::lock_guard lock(mutex_);
    const std::int64_t limit = Samples(kMaxMusicAheadSeconds);
    for (const MusicNote& note : notes) {
      if (music_.Ahead() >= limit) break;
      const double rest = note.seconds - note.soundSeconds;
      if (note.frequencyHz > 0 && note.soundSeconds > 0) {
        music_.Tone(note.frequencyHz, ToTicks(AudioSeconds(note.soundSeconds)), kMusicAmplitude);
      }
      if (rest > 0) music_.Pause(ToTicks(AudioSeconds(rest)));
    }
    wake_ = true;
  }
  work_.notify_one();
}

void AudioEngine::Bell() {
  {
    const std::lock_guard lock(mutex_);
    if (music_.Ahead() < Samples(kMaxMusicAheadSeconds)) {
      music_.Tone(kBellHz, ToTicks(kBellLength), kMusicAmplitude);
    }
    wake_ = true;
  }
  work_.notify_one();
}

void AudioEngine::Flush() {
  Lock lock(mutex_);
  if (airOn_) {
    // The bed plays on past the sound queued: the end of that is awaited.
    const std::int64_t end = std::max(morse_.End(), music_.End());
    Await(
        lock, end, [&] { return heardSamples_ >= std::max(morse_.End(), music_.End()); }, TimePoint::max());
    return;
  }
  Await(
      lock, std::numeric_limits<std::int64_t>::max(),
      [this] { return !HasWork() && heardSamples_ >= morse_.Position(); }, TimePoint::max());
}

// A sound that paces itself silently has no bed to play.
void AudioEngine::SetAir(std::unique_ptr<AirEffect> air) {
  if (!air) return;
  {
    const std::lock_guard lock(mutex_);
    if (silent_) return;
    airGiven_ = std::move(air);
    airOn_ = true;
    airFading_ = false;
    wake_ = true;
  }
  work_.notify_one();
}

void AudioEngine::EndAir() {
  Lock lock(mutex_);
  if (!airOn_) return;
  airFading_ = true;
  const TimePoint due = clock_.Now() + Duration(kAirFadeOutLimitSeconds + timing_.airLeadSeconds +
                                                timing_.bufferSeconds + kWaitGraceSeconds);
  const bool endOnLoss = Watch().endOnLoss;
  airEndAwaited_ = true;
  Await(
      lock, std::numeric_limits<std::int64_t>::max(),
      [&] { return (!airOn_ && heardSamples_ >= airEnd_) || (endOnLoss && silent_); }, due);
  airEndAwaited_ = false;
}

void AudioEngine::WakeWaiter() {
  const std::uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof(one)) < 0) {
    // The count is at its limit: the descriptor is readable anyway.
  }
}

AudioEngine::Stats AudioEngine::GetStats() {
  const std::lock_guard lock(mutex_);
  return stats_;
}

AudioEngine::ClockReading AudioEngine::LastClockReading() {
  const std::lock_guard lock(mutex_);
  return {Mark(heardSamples_), heardAt_};
}

// Mixing touches the timelines and is made under the lock, a chunk at a time;
// the conversion for the device is not.
std::span<const std::int16_t> AudioEngine::Convert(std::int64_t samples) {
  const auto n = static_cast<std::size_t>(samples);
  std::transform(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(n), pcm_.begin(), [](float s) {
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  return {pcm_.data(), n};
}

// How far a held key's tone has been written ahead of the time it has been
// down, in samples. Paced by the clock, not by what the device says it
// holds: a server reports that late and counts its own latency in, and a
// lead kept by it would let the stream run dry under the tone.
std::int64_t AudioEngine::KeyAhead(TimePoint now) const {
  const std::int64_t down =
      std::llround(std::chrono::duration<double>(now - keyedAt_).count() * kAudioSampleRate);
  return keyWritten_ - std::max<std::int64_t>(0, down);
}

// Under the lock, before anything after a release is mixed: the tone was
// written up to the lead past the time the key came up, so the writer takes
// that much back from the device, as far as it still can, and writes the
// release over it, from the sample the key came up at. Only the key's own
// tone is taken back: never Morse or music queued into that stretch, nor a
// bed of band conditions. The lock is released while the device is asked.
void AudioEngine::PlaceRelease(Lock& lock) {
  releaseToPlace_ = false;
  const std::int64_t position = morse_.Position();
  const std::int64_t others = std::max(morse_.End(), music_.End());
  std::int64_t over = std::max<std::int64_t>(0, KeyAhead(keyUpAt_));
  over = std::min({over, position - others, position - keyStart_});
  if (over <= 0 || air_) return;
  lock.unlock();
  const std::int64_t back = sink_->TakeBack(over);
  lock.lock();
  sidetone_.Rewind(back);
  rewrite_ = back;
}

// Samples there are to write, under the lock: the queued sound, a held key's
// tone up to its lead, or a released one's fade.
std::int64_t AudioEngine::Wanted(TimePoint now) const {
  std::int64_t sidetone = sidetone_.ReleaseLeft();
  if (sidetone_.Keyed()) sidetone = std::max<std::int64_t>(0, keyLeadSamples_ - KeyAhead(now));
  return std::max({morse_.Ahead(), music_.Ahead(), sidetone});
}

// The chunk's Morse (in mix_) through the effect, then the music over it.
// Over the effect's first second the output moves from the plain Morse to
// the effect's by a raised cosine, so the bed swells in whatever the effect.
void AudioEngine::ApplyAir(std::int64_t samples) {
  const auto n = static_cast<std::size_t>(samples);
  const std::span<float> wanted(mix_.data(), n);
  const std::int64_t fadeIn = Samples(kAirSwellSeconds);
  const bool swelling = airSamples_ < fadeIn;
  if (swelling) std::copy(wanted.begin(), wanted.end(), dry_.begin());
  air_->Process(wanted);
  for (std::size_t i = 0; swelling && i < n; ++i) {
    const auto k = static_cast<double>(airSamples_ + static_cast<std::int64_t>(i));
    if (k >= static_cast<double>(fadeIn)) break;
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (k + 0.5) / static_cast<double>(fadeIn));
    wanted[i] = static_cast<float>(dry_[i] + gain * (wanted[i] - dry_[i]));
  }
  airSamples_ += samples;
  for (std::size_t i = 0; i < n; ++i) wanted[i] += musicBlock_[i];
}

// Writes everything queued that the device takes now, the lock released on
// entry and on return. Never past the end of the queued sound, so a Morse
// timeline written out exactly to its end continues its run (and its
// fraction of a sample) with the next request. A drop asked for meanwhile
// ends it, so the next cycle drops before it writes again. With band
// conditions on it goes on past that end with the bed, up to the lead
// ahead of the listener; a request that finds the bed written past the end
// of the timeline starts a new run at the write position.
bool AudioEngine::WriteAvailable(Lock& lock) {
  bool wrote = false;
  // The device's own count, read once and kept up with what is written.
  std::int64_t pending = air_ ? sink_->Pending() : 0;
  const std::int64_t lead = Samples(timing_.airLeadSeconds);
  for (;;) {
    const std::int64_t room = sink_->Room();
    if (room < 0) {
      ReplaceLostSink(lock);
      pending = 0;
      continue;
    }
    const TimePoint now = clock_.Now();
    lock.lock();
    if (releaseToPlace_ && !drop_) PlaceRelease(lock);
    const bool rewriting = rewrite_ > 0 && !drop_;
    std::int64_t n = 0;
    if (rewriting) {
      n = MixRewrite(room);
    } else {
      n = drop_ ? 0 : std::min({room, chunkSamples_, Wanted(now)});
      if (air_ && !drop_) n = std::max(n, std::min({room, chunkSamples_, lead - pending}));
      if (n > 0) MixChunk(n, now);
    }
    lock.unlock();
    if (n <= 0) return wrote;
    if (air_ && !rewriting) ApplyAir(n);
    if (!sink_->Write(Convert(n))) ReplaceLostSink(lock);
    if (!rewriting) pending += n;
    wrote = true;
  }
}

// Under the lock: the next n samples of the timelines and the key's tone
// into mix_ (with band conditions, the music and the key's tone kept apart
// in musicBlock_ for after the effect).
void AudioEngine::MixChunk(std::int64_t n, TimePoint now) {
  if (sidetone_.Keyed()) {
    if (keyWritten_ == 0) {
      keyStart_ = morse_.Position();
      stats_.keyStartSample = keyStart_;
      stats_.keyStartWrittenAt = now;
    }
    keyWritten_ += n;
  }
  const std::span<float> mix(mix_.data(), static_cast<std::size_t>(n));
  std::fill(mix.begin(), mix.end(), 0.0f);
  morse_.MixInto(mix);
  if (!air_) {
    music_.MixInto(mix);
    sidetone_.MixInto(mix, kMorseAmplitude);
    return;
  }
  const std::span<float> music(musicBlock_.data(), static_cast<std::size_t>(n));
  std::fill(music.begin(), music.end(), 0.0f);
  music_.MixInto(music);
  // The key's own tone is heard as sent, beside the air like the music.
  sidetone_.MixInto(music, kMorseAmplitude);
}

// Under the lock: the next piece of the stretch taken back, the key's tone
// alone; the timelines stay where they are (they were written past it
// already). Returns its length.
std::int64_t AudioEngine::MixRewrite(std::int64_t room) {
  const std::int64_t n = std::min({room, chunkSamples_, rewrite_});
  if (n <= 0) return 0;
  const std::span<float> mix(mix_.data(), static_cast<std::size_t>(n));
  std::fill(mix.begin(), mix.end(), 0.0f);
  sidetone_.MixInto(mix, kMorseAmplitude);
  rewrite_ -= n;
  return n;
}

// A faded effect is let go (outside the lock); the sound after it is the
// Morse alone. True when it was.
bool AudioEngine::LetFadedAirGo() {
  if (!air_ || airFadeFrom_ < 0) return false;
  if (!air_->Faded() && airSamples_ - airFadeFrom_ <= Samples(kAirFadeOutLimitSeconds)) return false;
  air_.reset();
  return true;
}

// Under the lock, once the writer let its effect go: conditions are off
// from where its sound ended, unless new ones were handed over meanwhile.
void AudioEngine::AirGone() {
  if (airGiven_) return;
  airOn_ = false;
  airEnd_ = morse_.Position();
}

// Puts an effect handed over in place (the one it replaces is destroyed
// here, outside the lock) and starts its fade-out once asked.
void AudioEngine::TakeAir(std::unique_ptr<AirEffect> given, bool fade) {
  if (given) {
    air_ = std::move(given);
    airSamples_ = 0;
    airFadeFrom_ = -1;
  }
  if (fade && air_ && airFadeFrom_ < 0) {
    air_->FadeOut();
    airFadeFrom_ = airSamples_;
  }
}

// What the device reported still pending becomes how far the listener has
// heard. Under the lock; `pending` was read outside it.
void AudioEngine::PublishHeard(std::int64_t pending, TimePoint now) {
  // Only the writer moves the render position, so everything up to it has
  // gone to the device by now.
  const std::int64_t written = morse_.Position();
  pending = std::clamp<std::int64_t>(pending, 0, written - heardSamples_);
  const double sinceWrite = std::chrono::duration<double>(now - lastWrite_).count();
  if (!HasWork() && sinceWrite > Seconds(pendingAtLastWrite_) + kDrainGraceSeconds) pending = 0;
  heardSamples_ = std::max(heardSamples_, written - pending);
  heardAt_ = now;
}

// The server or device went away: keep the pace without sound. The lost
// device is closed and its stand-in made outside the lock (the lock is
// released on entry and on return).
void AudioEngine::ReplaceLostSink(Lock& lock) {
  lock.lock();
  const std::int64_t pending = std::max<std::int64_t>(0, morse_.Position() - heardSamples_);
  lock.unlock();
  retiredUnderflows_ += sink_->Underflows();
  sink_ = MakeSilentSink(kAudioSampleRate, timing_.bufferSeconds, pending, clock_);
  lock.lock();
  silent_ = true;
  lock.unlock();
  WakeWaiter();  // a caller may end its wait on the loss
}

// Under the lock: how long the writer sleeps. Until the device needs
// topping up or the awaited mark is due; near the mark, it looks again every
// few milliseconds. So too just after a write while the clock stands still:
// the device is about to start, and its clock says when only once it has.
double AudioEngine::SleepSeconds(TimePoint now, std::int64_t heardBefore) const {
  double sleep = timing_.refillSeconds;
  if (sidetone_.Keyed()) {
    // Back when half the held tone's lead has been played.
    sleep = std::clamp(Seconds(KeyAhead(now) - keyLeadSamples_ / 2), timing_.checkSeconds, sleep);
  }
  if (awaited_ > heardSamples_) {
    const bool starting = heardSamples_ == heardBefore && now - lastWrite_ < Duration(timing_.refillSeconds);
    sleep = starting ? timing_.checkSeconds
                     : std::min(sleep, std::max(timing_.checkSeconds, Seconds(awaited_ - heardSamples_)));
  }
  return sleep;
}

void AudioEngine::WriterLoop() {
  RaiseWriterPriority();
  Lock lock(mutex_);
  // When the writer meant to be back; how late it was is the longest cycle.
  TimePoint due{};
  bool timed = false;  // came back from a sleep that ran its course
  for (;;) {
    if (timed) {
      stats_.longestWriterCycleSeconds = std::max(stats_.longestWriterCycleSeconds,
                                                  std::chrono::duration<double>(clock_.Now() - due).count());
    }
    // What to do, taken under the lock; done with it released.
    wake_ = false;
    const bool stopping = stop_;
    const bool drop = std::exchange(drop_, false);
    std::unique_ptr<PcmSink> reopened = std::move(reopened_);
    std::unique_ptr<AirEffect> givenAir = std::move(airGiven_);
    const bool fadeAir = airFading_;
    const std::int64_t heardBefore = heardSamples_;
    lock.unlock();
    TakeAir(std::move(givenAir), fadeAir);
    if (reopened) {
      retiredUnderflows_ += sink_->Underflows();
      sink_ = std::move(reopened);  // the stand-in is closed here
    }
    if (drop) {
      sink_->Drop();
      rewrite_ = 0;
    }
    if (stopping) break;  // a stop just before shutdown was still heard
    const bool wrote = WriteAvailable(lock);
    const bool airEnded = LetFadedAirGo();
    const std::int64_t pending = sink_->Pending();
    const TimePoint now = clock_.Now();
    if (wrote) {
      lastWrite_ = now;
      pendingAtLastWrite_ = pending;
    }
    const int underflows = retiredUnderflows_ + sink_->Underflows();
    lock.lock();

    stats_.deviceUnderflows = underflows;
    if (airEnded) AirGone();
    PublishHeard(pending, now);
    const bool drained = heardSamples_ >= morse_.Position() && !HasWork();
    if (waiting_ && (heardSamples_ >= awaited_ || drained || AirEndHeard() || now >= waitDue_)) {
      waiting_ = false;
      WakeWaiter();
    }
    if (drained && !air_ && !airGiven_) {
      timed = false;
      clock_.WaitUntil(work_, lock, TimePoint::max(), awake_);
      continue;
    }
    due = now + Duration(SleepSeconds(now, heardBefore));
    if (waiting_ && waitDue_ > now) due = std::min(due, waitDue_);
    timed = !clock_.WaitUntil(work_, lock, due, awake_);
  }
  WakeWaiter();
}

}  // namespace platform
