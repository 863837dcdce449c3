#pragma once
// The sound device: tones and pauses measured in clock ticks (Ticks, see
// sound_units.h). Requests play one after another without overlap.
//
// Sound is queued ahead of the listener so that a busy machine cannot open a
// gap in it: a queued request returns at once with its mark, the point on the
// audio clock where it will have been heard in full, and whatever the screen
// shows "after" a sound waits for that mark. The audio clock counts seconds
// of queued sound heard (AudioSeconds); it stands still while nothing plays.

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "platform/air_effect.h"
#include "platform/sound_units.h"

namespace platform {

// Band conditions swell in over this long when they start; a caller's first
// sound after SetAir waits it out.
inline constexpr double kAirSwellSeconds = 1.0;

struct SweepStep {
  double frequencyHz;
  Ticks ticks;
};

class Sound {
 public:
  virtual ~Sound() = default;
  virtual AudioSeconds QueueTone(double frequencyHz, Ticks ticks) = 0;
  virtual AudioSeconds QueuePause(Ticks ticks) = 0;
  // Blocks until the audio clock has reached `mark` (or all queued sound was
  // dropped or heard), running the wait watch's hook whenever its descriptor
  // becomes readable meanwhile.
  virtual void WaitHeard(AudioSeconds mark) = 0;
  // The audio clock now.
  virtual AudioSeconds Heard() = 0;
  // Drops every queued sound not yet heard, so a stop is heard at once. A
  // key held down is let go: its tone ends with its release.
  virtual void Stop() = 0;
  // Tones played back to back as one sound: the wave runs on from step to
  // step without a break and only the sweep's first and last edges are
  // shaped, so a rising chirp is heard as a glide, not a train of clicks.
  // Returns the mark of its end.
  virtual AudioSeconds QueueSweep(std::span<const SweepStep> steps) {
    AudioSeconds mark = Heard();
    for (const SweepStep& step : steps) mark = QueueTone(step.frequencyHz, step.ticks);
    return mark;
  }
  // The tone of a key held down (a straight key, or a keyer's element as it
  // is made): it sounds from KeyDown until KeyUp, its length unknown at the
  // start, heard as soon as the device allows and ended with a shaped
  // release that starts as long after the tone's start as the key was held.
  // Meant for a quiet device: sound queued before it is heard first.
  // Neither moves the marks of queued requests. A device without it plays
  // nothing.
  virtual void KeyDown(double /*frequencyHz*/) {}
  virtual void KeyUp() {}
  // The 10 %-90 % rise and fall time of the Morse tones queued from now on
  // (0: the device's usual edges). A device without shaped edges ignores it.
  virtual void SetRise(double /*riseSeconds*/) {}
  // Short effects in PC music-macro notation ("MB L8 T240 o2 B2>C2E-1."),
  // played in the background: the call does not wait for them.
  virtual void PlayMusic(std::string_view macro) = 0;
  // The bell, also in the background.
  virtual void Bell() = 0;
  // True when no audio device could be opened (or it was lost) and sound
  // only paces itself by the clock.
  virtual bool IsSilent() const { return false; }
  // Tries to get sound back after the device was missing or lost; true when
  // sound plays. Cheap to call often: a device that is not back yet is not
  // asked again for a few seconds.
  virtual bool Reconnect() { return !IsSilent(); }

  // Band conditions for a live session (send, a drill): from now on the
  // device plays what `air` makes of the Morse without a break, its noise
  // bed and other stations between the tones too, the bed swelling in over
  // the first second. Marks and waits keep to the Morse as before. A sound
  // with nothing to play it on ignores it.
  virtual void SetAir(std::unique_ptr<AirEffect> air) { air.reset(); }
  // Fades the bed out and returns once the fade has been heard; at once
  // without one.
  virtual void EndAir() {}

  // One request, returning once it has been heard.
  void Tone(double frequencyHz, Ticks ticks) { WaitHeard(QueueTone(frequencyHz, ticks)); }
  void Pause(Ticks ticks) { WaitHeard(QueuePause(ticks)); }

  // Called before the device blocks, so the screen is shown before a wait.
  void SetBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }

  // What else a wait answers to, for the owner of the waiting thread: a
  // resized terminal, Ctrl+C.
  struct WaitWatch {
    // When this becomes readable during a wait, `onReady` runs on the waiting
    // thread (it must empty the descriptor) and the wait goes on, unless the
    // hook stopped the sound.
    int fd = -1;
    std::function<void()> onReady;
    // A device lost during a wait ends it at once, for a caller that gives up
    // then; otherwise the rest is paced by the clock, as if heard.
    bool endOnLoss = false;
  };
  void SetWaitWatch(WaitWatch watch) { watch_ = std::move(watch); }

 protected:
  void BeforeWait() const {
    if (beforeWait_) beforeWait_();
  }
  const WaitWatch& Watch() const { return watch_; }

 private:
  std::function<void()> beforeWait_;
  WaitWatch watch_;
};

}  // namespace platform
