#pragma once
// `morse-trainer send`: a text's Morse played through the trainer's sound.

#include <filesystem>
#include <ostream>

#include "cli/morse_job.h"
#include "platform/sound.h"

namespace cli {

// Plays the text and returns once it has been heard: 0; 1 without a sound
// device or when it is lost; 2 for bad use; 130 when Ctrl+C stopped it.
int RunSend(const MorseOptions& options, const std::filesystem::path& folder, platform::Sound& sound,
            std::ostream& err);

}  // namespace cli
