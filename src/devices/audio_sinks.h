#pragma once
// Where the rendered samples go: 48 kHz mono signed 16-bit, written ahead of
// the listener into the device's (or sound server's) own buffer by the audio
// engine's writer thread. A sink is opened on the caller's thread; once the
// engine has it, every call comes from the writer, never under the lock the
// other threads take.

#include <csignal>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "devices/audio_clock.h"

namespace platform {

class PcmSink {
 public:
  virtual ~PcmSink() = default;
  // Samples the device takes now without blocking; negative when it failed
  // for good.
  virtual std::int64_t Room() = 0;
  // Hands over at most Room() samples; false when the device failed for good.
  virtual bool Write(std::span<const std::int16_t> samples) = 0;
  // Samples written and not yet heard: the device's own clock, so a stall of
  // the device or the server holds back what the screen shows with it.
  virtual std::int64_t Pending() = 0;
  // Drops everything written and not yet heard.
  virtual void Drop() = 0;
  // Takes back up to `samples` of the last ones written, as far as the
  // device has not taken them in yet, so the next Write goes where they
  // began and replaces them. Returns how many; 0 where it cannot.
  virtual std::int64_t TakeBack(std::int64_t samples) {
    (void)samples;
    return 0;
  }
  virtual bool IsSilent() const { return false; }
  // Times the device ran out of samples (as far as it says), for the
  // benchmarks; the end of every stretch of sound counts too. Safe from any
  // thread.
  virtual int Underflows() const { return 0; }
};

// nullptr when no server answers or no device opens. `bufferSeconds` is how
// far ahead of the listener the engine may write. `device` is the PulseAudio
// sink (empty: the server's default) or the ALSA PCM (empty: "default").
std::unique_ptr<PcmSink> OpenPulseSink(int sampleRate, double bufferSeconds, const std::string& device = {});
std::unique_ptr<PcmSink> OpenAlsaSink(int sampleRate, double bufferSeconds, const std::string& device = {});
// Plays nothing but takes the samples at the pace a device would by `clock`;
// `pending` samples count as already written (when it takes over from a lost
// device).
std::unique_ptr<PcmSink> MakeSilentSink(int sampleRate, double bufferSeconds, std::int64_t pending = 0,
                                        AudioClock& clock = SteadyAudioClock());

// Blocks every signal in the calling thread while it lives. Threads started
// meanwhile (the engine's writer, the sound libraries' own) inherit the mask,
// so a handler such as the terminal restore on SIGTERM never runs on them.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace platform
