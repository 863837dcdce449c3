/*
 * Stands in for the clock, keyboard, sound device, printer and progress log in tests, all driven
 * by one FakeClock that only moves when told. The keyboard hands out scripted keys once the clock
 * reaches their due time, and moves the clock itself when polling would otherwise never end.
 * RecordingSound keeps a queue end on that clock: each tone or pause is stamped with its start and
 * pushes the end on, waits move the clock to a mark, and a stop drops what has not yet started.
 * The printer and progress log keep what they are given, or answer with a failure set by the test.
 */
#include "support/fakes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sound.h"

namespace testing_support {

// The fake start plus elapsed time, wrapped into one day: 36000 + 51000 = 87000 gives 600, which
// is 00:10:00.
double FakeClock::SecondsSinceMidnight() { return std::fmod(startOfDay_ + elapsed_, 86400.0); }

std::string FakeClock::TimeText() {
  // Whole seconds split into fields: 3725 prints as 01:02:05.
  const long total = static_cast<long>(SecondsSinceMidnight());
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  return buffer;
}

std::optional<platform::Key> FakeKeyboard::Inkey() {
  // A key is handed out only once its due time has come; a key pushed with no time is due at 0, so
  // it is always ready.
  if (!keys_.empty() && keys_.front().dueAt <= clock_.Now()) {
    idlePolls_ = 0;
    const platform::Key key = keys_.front().key;
    keys_.pop_front();
    return key;
  }
  // A loop that polls without the clock moving would spin for ever on a real
  // machine too: end the run instead of hanging the test.
  if (clock_.Now() != lastPollTime_) {
    lastPollTime_ = clock_.Now();
    idlePolls_ = 0;
  }
  // After 10000 polls at one clock time, an empty script ends the run, while a pending key that is
  // not yet due pulls the clock forward to its due time.
  if (keys_.empty() && ++idlePolls_ > 10000) throw KeysExhausted{};
  if (!keys_.empty() && ++idlePolls_ > 10000) {
    // Nothing else moves the clock: let time pass up to the next key.
    clock_.Advance(keys_.front().dueAt - clock_.Now());
  }
  return std::nullopt;
}

platform::Key FakeKeyboard::WaitKey() {
  // Unlike Inkey, this never polls: it jumps the clock straight to the next key's due time.
  if (keys_.empty()) throw KeysExhausted{};
  if (keys_.front().dueAt > clock_.Now()) clock_.Advance(keys_.front().dueAt - clock_.Now());
  idlePolls_ = 0;
  const platform::Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

// The audio clock of this device is the fake clock.
platform::AudioSeconds RecordingSound::Append(platform::Ticks ticks) {
  // Zero, negative or non-finite lengths are still recorded and given a start, but they take no
  // time.
  const bool sounds = ticks.Count() > 0 && std::isfinite(ticks.Count());
  const double seconds = sounds ? platform::ToAudioSeconds(ticks).Count() : 0;
  // An idle device starts the new sound now rather than at an old queue end: if the clock is at 2
  // and the queue ended at 1.5, a 0.5 s tone starts at 2 and the mark is 2.5.
  queuedUntil_ = std::max(queuedUntil_, clock_.Now());
  // starts_ and dropped_ get one entry for each pushed event, which keeps them parallel to events
  // for Stop and HeardEvents.
  starts_.push_back(queuedUntil_);
  dropped_.push_back(false);
  queuedUntil_ += seconds;
  return platform::AudioSeconds(queuedUntil_);
}

std::vector<SoundEvent> RecordingSound::HeardEvents() const {
  std::vector<SoundEvent> heard;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!dropped_[i]) heard.push_back(events[i]);
  }
  return heard;
}

platform::AudioSeconds RecordingSound::QueueTone(double frequencyHz, platform::Ticks ticks) {
  // Counting down: with 2, the first two tones bring it to 0 and the third turns the device
  // silent. The tone is still recorded, and the count stops at -1.
  if (loseAfterTones == 0) silent = true;
  if (loseAfterTones >= 0) --loseAfterTones;
  events.push_back({SoundEvent::kTone, frequencyHz, ticks, {}});
  return Append(ticks);
}

platform::AudioSeconds RecordingSound::QueuePause(platform::Ticks ticks) {
  events.push_back({SoundEvent::kPause, 0, ticks, {}});
  return Append(ticks);
}

void RecordingSound::WaitHeard(platform::AudioSeconds mark) {
  // A mark past the queue's end only waits until the queue runs out.
  const double until = std::min(mark.Count(), queuedUntil_);
  if (until <= clock_.Now()) return;
  BeforeWait();
  clock_.Advance(until - clock_.Now());
}

platform::AudioSeconds RecordingSound::Heard() {
  return platform::AudioSeconds(std::min(clock_.Now(), queuedUntil_));
}

void RecordingSound::Stop() {
  for (std::size_t i = 0; i < events.size(); ++i) {
    const bool queued = events[i].kind == SoundEvent::kTone || events[i].kind == SoundEvent::kPause;
    // Only tones and pauses belong to the queue; one starting exactly now has not sounded and is
    // dropped too.
    if (queued && starts_[i] >= clock_.Now()) dropped_[i] = true;
  }
  // Records the unplayed time: a queue ending at 5 stopped at 3 records 2, and the queue now ends
  // at 3.
  stops.push_back(std::max(0.0, queuedUntil_ - clock_.Now()));
  queuedUntil_ = std::min(queuedUntil_, clock_.Now());
}

void RecordingSound::PlayMusic(std::string_view macro) {
  events.push_back({SoundEvent::kMusic, 0, {}, std::string(macro)});
  // Music, bell and band events take no queue time; they only get a start so the per-event vectors
  // stay in step.
  starts_.push_back(clock_.Now());
  dropped_.push_back(false);
}

void RecordingSound::Bell() {
  events.push_back({SoundEvent::kBell, 0, {}, {}});
  starts_.push_back(clock_.Now());
  dropped_.push_back(false);
}

void RecordingSound::SetAir(std::unique_ptr<platform::AirEffect> given) {
  events.push_back({SoundEvent::kAirOn, 0, {}, {}});
  starts_.push_back(clock_.Now());
  dropped_.push_back(false);
  air = std::move(given);
}

void RecordingSound::EndAir() {
  events.push_back({SoundEvent::kAirOff, 0, {}, {}});
  starts_.push_back(clock_.Now());
  dropped_.push_back(false);
  air.reset();
}

bool RecordingSound::Reconnect() {
  ++reconnects;
  if (backOnReconnect) silent = false;
  return !silent;
}

platform::ErrorNumber CapturePrinter::Submit(std::string_view job) {
  // A set failure answers before anything is kept.
  if (failure != platform::ErrorNumber::kNoError) return failure;
  jobs.emplace_back(job);
  return platform::ErrorNumber::kNoError;
}

platform::ErrorNumber CapturePrinter::SubmitPieces(const std::function<bool(std::string& piece)>& nextPiece) {
  // On failure nextPiece is never called, so no pieces are drawn.
  if (failure != platform::ErrorNumber::kNoError) return failure;
  std::string job;
  std::string piece;
  int count = 0;
  // One piece string is reused for every call; with no pieces, an empty job is kept with a count
  // of 0.
  while (nextPiece(piece)) {
    job += piece;
    ++count;
  }
  jobs.push_back(std::move(job));
  pieces.push_back(count);
  return platform::ErrorNumber::kNoError;
}

}  // namespace testing_support
