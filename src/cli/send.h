#pragma once
// `morse-trainer send`: a text's Morse played through the trainer's sound.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "air/air.h"
#include "air/band_conditions.h"
#include "cli/morse_job.h"
#include "platform/air_effect.h"
#include "platform/sound.h"

namespace cli {

// What the sound was asked to be. With `silence` (--sound none) a silent
// sound is no failure: the text takes its time by the clock. Else
// `noDevice` says why there is no sound when none could be opened.
struct SendSound {
  bool silence = false;
  std::string noDevice;
};

// What the air does to the text under the conditions asked for; none when
// none was.
using AirMaker = std::function<std::unique_ptr<platform::AirEffect>(const air::BandConditions& conditions)>;

// Plays the text and returns once it has been heard: 0; 1 without a sound
// device or when it is lost; 2 for bad use; 128 and the signal's number
// when SIGINT (Ctrl+C), SIGTERM or SIGHUP stopped it. Under band conditions
// the bed swells in before the first tone and fades out after the last.
int RunSend(const MorseOptions& options, const std::filesystem::path& folder, platform::Sound& sound,
            std::ostream& err, const SendSound& asked, const AirMaker& air = air::MakeAir);

}  // namespace cli
