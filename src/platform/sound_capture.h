#pragma once
// Sound coming in from a capture device (a microphone, a line input with a
// practice oscillator on it), as mono float samples. The devices layer has
// the real one; tests give their own.

#include <cstddef>
#include <span>
#include <string>

namespace platform {

class SoundCapture {
 public:
  virtual ~SoundCapture() = default;
  virtual int SampleRate() const = 0;
  // Fills `into` with the next samples, waiting for them; false when the
  // device has gone (Error() says why).
  virtual bool Read(std::span<float> into) = 0;
  virtual std::string Error() const = 0;
};

}  // namespace platform
