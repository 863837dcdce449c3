#pragma once
// `morse-trainer send`: a text's Morse played through the trainer's sound.

#include <filesystem>
#include <ostream>
#include <string>

#include "cli/morse_job.h"
#include "platform/sound.h"

namespace cli {

// What the sound was asked to be. With `silence` (--sound none) a silent
// sound is no failure: the text takes its time by the clock. Else
// `noDevice` says why there is no sound when none could be opened.
struct SendSound {
  bool silence = false;
  std::string noDevice;
};

// Plays the text and returns once it has been heard: 0; 1 without a sound
// device or when it is lost; 2 for bad use; 128 and the signal's number
// when SIGINT (Ctrl+C), SIGTERM or SIGHUP stopped it.
int RunSend(const MorseOptions& options, const std::filesystem::path& folder, platform::Sound& sound,
            std::ostream& err, const SendSound& asked);

}  // namespace cli
