#pragma once
// What the air does to the Morse on its way to the listener: fading of the
// wanted signal, a noise bed, other stations, static. A render applies it to
// every piece of its file; the audio engine to every block it writes while
// band conditions are on, so the bed plays on between the tones. With no
// conditions asked for there is no effect at all, and what is written is the
// Morse alone, sample for sample as before.

#include <span>

namespace platform {

class AirEffect {
 public:
  virtual ~AirEffect() = default;
  // Turns the next block of the wanted signal (the Morse as rendered, silence
  // where none plays) into what is heard, in place. Blocks follow one another
  // without a break: each call carries on where the last one stopped, so the
  // same blocks in the same order give the same samples whatever their sizes.
  virtual void Process(std::span<float> block) = 0;
  // Starts fading the bed (noise, other stations, static) out, for the end
  // of a live session; the wanted signal is left as it is.
  virtual void FadeOut() = 0;
  // True once a fade-out has reached silence, so the writer may stop.
  virtual bool Faded() const = 0;
};

}  // namespace platform
