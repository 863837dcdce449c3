#pragma once
// The default PulseAudio (or PipeWire) source as a SoundCapture: mono float
// samples at 48 kHz, in pieces of 20 ms so a decoder hears the key at once.

#include <memory>
#include <string>

#include "platform/sound_capture.h"

namespace platform {

inline constexpr int kCaptureSampleRate = 48000;

// Nothing, with `error` saying why, when the sound server cannot be reached
// or has no such source. `source` is one of the server's sources by name
// (pactl list short sources); empty, its default.
std::unique_ptr<SoundCapture> OpenPulseCapture(std::string& error, const std::string& source = {});

}  // namespace platform
