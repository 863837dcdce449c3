#pragma once
// The sound device: tones and pauses measured in clock ticks of the PC timer
// (18.2 per second), real-valued because a dit at 40 words per minute is only
// 0.43 ticks long. Requests play one after another without overlap; each call
// returns when its request is (nearly) played, so keys can be polled between
// Morse elements.

#include <functional>
#include <span>
#include <string_view>
#include <utility>

namespace platform {

inline constexpr double kTicksPerSecond = 18.2;

struct SweepStep {
  double frequencyHz;
  double ticks;
};

class Sound {
 public:
  virtual ~Sound() = default;
  virtual void Tone(double frequencyHz, double ticks) = 0;
  virtual void Pause(double ticks) = 0;
  // Tones played back to back as one sound: the wave runs on from step to
  // step without a break and only the sweep's first and last edges are
  // shaped, so a rising chirp is heard as a glide, not a train of clicks.
  virtual void Sweep(std::span<const SweepStep> steps) {
    for (const SweepStep& step : steps) Tone(step.frequencyHz, step.ticks);
  }
  // Short effects in PC music-macro notation ("MB L8 T240 o2 B2>C2E-1."),
  // played in the background: the call does not wait for them.
  virtual void PlayMusic(std::string_view macro) = 0;
  // The bell, also in the background.
  virtual void Bell() = 0;
  // True when no audio device could be opened and sound only paces itself.
  virtual bool IsSilent() const { return false; }
  // Tries to get sound back after the device was missing or lost; true when
  // sound plays. Cheap to call often: a device that is not back yet is not
  // asked again for a few seconds.
  virtual bool Reconnect() { return !IsSilent(); }

  // Called before the device blocks, so the screen is shown before a wait.
  void SetBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }

 protected:
  void BeforeWait() const {
    if (beforeWait_) beforeWait_();
  }

 private:
  std::function<void()> beforeWait_;
};

}  // namespace platform
