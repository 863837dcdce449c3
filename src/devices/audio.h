#pragma once
// The real sound device. Tries a PulseAudio server (PipeWire serves the same
// protocol), then the ALSA "default" device, and falls back to a silent
// device that keeps the same timing by the real clock (IsSilent() is true).

#include <memory>

#include "platform/sound.h"

namespace platform {

std::unique_ptr<Sound> OpenAudio();

}  // namespace platform
