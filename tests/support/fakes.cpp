#include "support/fakes.h"

#include <cmath>
#include <cstdio>

#include "platform/sound.h"

namespace testing_support {

double FakeClock::SecondsSinceMidnight() { return std::fmod(startOfDay_ + elapsed_, 86400.0); }

std::string FakeClock::TimeText() {
  const long total = static_cast<long>(SecondsSinceMidnight());
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  return buffer;
}

std::optional<platform::Key> FakeKeyboard::Inkey() {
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
  if (keys_.empty() && ++idlePolls_ > 10000) throw KeysExhausted{};
  if (!keys_.empty() && ++idlePolls_ > 10000) {
    // Nothing else moves the clock: let time pass up to the next key.
    clock_.Advance(keys_.front().dueAt - clock_.Now());
  }
  return std::nullopt;
}

platform::Key FakeKeyboard::WaitKey() {
  if (keys_.empty()) throw KeysExhausted{};
  if (keys_.front().dueAt > clock_.Now()) clock_.Advance(keys_.front().dueAt - clock_.Now());
  idlePolls_ = 0;
  const platform::Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void RecordingSound::Tone(double frequencyHz, double ticks) {
  events.push_back({SoundEvent::kTone, frequencyHz, ticks, {}});
  clock_.Advance(ticks / platform::kTicksPerSecond);
}

void RecordingSound::Pause(double ticks) {
  events.push_back({SoundEvent::kPause, 0, ticks, {}});
  clock_.Advance(ticks / platform::kTicksPerSecond);
}

void RecordingSound::PlayMusic(std::string_view macro) {
  events.push_back({SoundEvent::kMusic, 0, 0, std::string(macro)});
}

void RecordingSound::Bell() { events.push_back({SoundEvent::kBell, 0, 0, {}}); }

platform::ErrorNumber CapturePrinter::Submit(std::string_view job) {
  if (failure != platform::ErrorNumber::kNoError) return failure;
  jobs.emplace_back(job);
  return platform::ErrorNumber::kNoError;
}

platform::ErrorNumber CapturePrinter::SubmitPieces(const std::function<bool(std::string& piece)>& nextPiece) {
  if (failure != platform::ErrorNumber::kNoError) return failure;
  std::string job;
  std::string piece;
  int count = 0;
  while (nextPiece(piece)) {
    job += piece;
    ++count;
  }
  jobs.push_back(std::move(job));
  pieces.push_back(count);
  return platform::ErrorNumber::kNoError;
}

}  // namespace testing_support
