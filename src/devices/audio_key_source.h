#pragma once
// A practice oscillator heard through a sound input (a microphone, or a line
// input with the oscillator on it), as a straight key: each tone the
// decoder's audio front end hears is the key closed for the tone's length,
// stamped where the tone lay in the sound, so a fist is judged as it was
// keyed, not as late as it was heard.
//
// The front end first listens to a few seconds of sound to find the tone's
// pitch and the speed (decoding::kFindSeconds); the contacts of those
// seconds then come at once, and later ones about a dit after each tone
// ends. The sound is read on a thread of the source's own; the capture
// device sits behind SoundCapture, which a test fakes.
//
// What it needs: a sound input that PulseAudio or PipeWire records from,
// and a tone between 300 and 1200 Hz. No sidetone is played: the oscillator
// sounds itself, and a sidetone would reach the microphone too.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "decoding/timing_decoder.h"
#include "decoding/tone_decoder.h"
#include "devices/waking_queue.h"
#include "platform/clock.h"
#include "platform/key_source.h"
#include "platform/sound_capture.h"

namespace platform {

// The rule without the thread: sound in, contacts out. The sound's first
// sample was heard at `firstSampleAt` on the monotonic clock.
class ToneKey {
 public:
  ToneKey(int sampleRate, std::chrono::duration<double> firstSampleAt);
  ToneKey(const ToneKey&) = delete;
  ToneKey& operator=(const ToneKey&) = delete;

  // The contacts of the tones heard to end within `samples`, oldest first.
  std::vector<ContactEvent> Feed(std::span<const float> samples);
  // Every contact before this has been told (see ToneDecoder::SettledMs).
  std::chrono::duration<double> ToldUpTo() const;

 private:
  double firstMs_;
  decoding::Decoder decoder_;
  decoding::ToneDecoder tones_;
  std::vector<ContactEvent> heard_;
};

class AudioKeySource : public KeySource {
 public:
  // Listens to `capture` (the default sound input, or a fake) from now on;
  // `name` says which input it is, for the screen. Throws KeySourceError
  // when no pipe can be made to wake the drill.
  AudioKeySource(Clock& clock, std::unique_ptr<SoundCapture> capture, std::string name);
  ~AudioKeySource() override;
  AudioKeySource(const AudioKeySource&) = delete;
  AudioKeySource& operator=(const AudioKeySource&) = delete;

  std::string Describe() const override;
  // Readable when the listening thread has queued events.
  int WaitFd() const override { return queued_.Fd(); }
  std::vector<KeyInputEvent> Read() override;
  std::optional<std::chrono::duration<double>> ToldUpTo() const override { return toldUpTo_; }

 private:
  void Listen();

  Clock& clock_;
  std::unique_ptr<SoundCapture> capture_;
  std::string name_;
  WakingQueue queued_{"the sound input"};
  // How far the contacts pushed reach, set after they are pushed; and how
  // far those read reached, taken before they are read.
  std::atomic<double> settledSeconds_{0};
  std::chrono::duration<double> toldUpTo_{0};
  std::atomic<bool> stop_ = false;
  std::thread listener_;
};

}  // namespace platform
