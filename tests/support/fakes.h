#pragma once
// Fake devices: scripted keys, a fake clock, recorded sound, a captured printer.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress_log.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "support/key_print.h"

namespace testing_support {

// Thrown when the program waits for a key and the script has none left: the
// distinct way a scripted run ends.
struct KeysExhausted {};

class FakeClock : public platform::Clock {
 public:
  double SecondsSinceMidnight() override;
  double MonotonicSeconds() override { return elapsed_; }
  std::string DateText() override { return date_; }
  std::string TimeText() override;

  void Advance(double seconds) { elapsed_ += seconds; }
  void SetTimeOfDay(double secondsSinceMidnight) { startOfDay_ = secondsSinceMidnight; }
  void SetDate(std::string date) { date_ = std::move(date); }
  double Now() const { return elapsed_; }

 private:
  double elapsed_ = 0;             // monotonic seconds since the fake start
  double startOfDay_ = 10 * 3600;  // the fake start is 10:00:00
  std::string date_ = "12-12-2026";
};

class FakeKeyboard : public platform::Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}

  // Queues a key, due at once or at a fake-clock time (seconds).
  void Push(platform::Key key, double dueAt = 0) { keys_.push_back({key, dueAt}); }
  std::optional<platform::Key> Inkey() override;
  platform::Key WaitKey() override;
  std::size_t Pending() const { return keys_.size(); }

 private:
  struct Scripted {
    platform::Key key;
    double dueAt;
  };
  FakeClock& clock_;
  std::deque<Scripted> keys_;
  int idlePolls_ = 0;
  double lastPollTime_ = -1;
};

struct SoundEvent {
  // kAirOn and kAirOff: band conditions set and ended.
  enum Kind { kTone, kPause, kMusic, kBell, kAirOn, kAirOff } kind;
  double frequency = 0;   // kTone
  platform::Ticks ticks;  // kTone, kPause
  std::string music;      // kMusic
  bool operator==(const SoundEvent&) const = default;
};

// Records every request and models a device that plays what is queued one
// request after another on the fake clock: a queued request returns at once
// with its mark, and a wait for a mark moves the clock on to it.
class RecordingSound : public platform::Sound {
 public:
  explicit RecordingSound(FakeClock& clock) : clock_(clock) {}
  platform::AudioSeconds QueueTone(double frequencyHz, platform::Ticks ticks) override;
  platform::AudioSeconds QueuePause(platform::Ticks ticks) override;
  void WaitHeard(platform::AudioSeconds mark) override;
  platform::AudioSeconds Heard() override;
  void Stop() override;
  void PlayMusic(std::string_view macro) override;
  void Bell() override;
  // A held key's tone: each edge with its fake-clock time.
  void KeyDown(double frequencyHz) override { keyEdges.push_back({true, frequencyHz, clock_.Now()}); }
  void KeyUp() override { keyEdges.push_back({false, 0, clock_.Now()}); }
  bool IsSilent() const override { return silent; }
  bool Reconnect() override;
  // Recorded; the effect is kept until the end and then let go.
  void SetAir(std::unique_ptr<platform::AirEffect> air) override;
  void EndAir() override;
  void SetRise(double riseSeconds) override { rises.push_back(riseSeconds); }

  // The fake-clock time the queued sound runs out.
  double QueuedUntil() const { return queuedUntil_; }
  // The requests that began to sound: all but those a stop dropped before
  // they started.
  std::vector<SoundEvent> HeardEvents() const;

  // Every request, as queued.
  std::vector<SoundEvent> events;
  struct KeyEdge {
    bool down;
    double frequency;  // of a key down
    double at;
  };
  std::vector<KeyEdge> keyEdges;
  // Each stop and how much queued sound (seconds) it dropped.
  std::vector<double> stops;
  // A device that is missing (silent), goes away after this many more tones
  // (loseAfterTones, negative for never), or comes back when asked.
  bool silent = false;
  int loseAfterTones = -1;
  bool backOnReconnect = false;
  int reconnects = 0;
  // The band conditions set and not yet ended.
  std::unique_ptr<platform::AirEffect> air;
  // Every rise time asked for, in seconds, in order.
  std::vector<double> rises;

 private:
  platform::AudioSeconds Append(platform::Ticks ticks);
  FakeClock& clock_;
  double queuedUntil_ = 0;
  std::vector<double> starts_;  // per event, on the fake clock
  std::vector<bool> dropped_;   // per event
};

class CapturePrinter : public platform::Printer {
 public:
  platform::ErrorNumber Check() override { return failure; }
  platform::ErrorNumber Submit(std::string_view job) override;
  // Joins the pieces into one job, and counts them.
  platform::ErrorNumber SubmitPieces(const std::function<bool(std::string& piece)>& nextPiece) override;

  std::string FailureReason() const override {
    return failure == platform::ErrorNumber::kNoError ? std::string() : reason;
  }

  platform::ErrorNumber failure = platform::ErrorNumber::kNoError;  // what every call answers with
  std::string reason;                                               // the spooler's words for the failure
  std::vector<std::string> jobs;
  std::vector<int> pieces;  // how many pieces each job came in
};

// The student's statistics in memory: what was recorded, or a failure to
// answer with.
class MemoryProgressLog : public core::ProgressLog {
 public:
  core::RecordResult Record(const core::PracticeSession& session) override {
    if (!failure.empty()) return {false, failure};
    sessions.push_back(session);
    return {true, note};
  }

  std::vector<core::PracticeSession> sessions;
  std::string failure;  // when set, nothing is kept and this is the note
  std::string note;     // what a kept session is answered with
};

}  // namespace testing_support
