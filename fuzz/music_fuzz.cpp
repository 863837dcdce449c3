// Any music-macro string: notes the audio back end can play.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view macro(reinterpret_cast<const char*>(data), size);
  // Every parsed note must have a finite, non-negative frequency and length, with its sounding
  // time inside its length; any other note aborts, so the fuzzer reports the input.
  for (const platform::MusicNote& note : platform::ParseMusic(macro)) {
    if (!std::isfinite(note.frequencyHz) || note.frequencyHz < 0) std::abort();
    if (!std::isfinite(note.seconds) || note.seconds < 0) std::abort();
    if (note.soundSeconds < 0 || note.soundSeconds > note.seconds) std::abort();
  }
  return 0;
}
