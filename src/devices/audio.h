#pragma once
// The real sound device. Unless the user chose one, tries a PulseAudio server
// (PipeWire serves the same protocol), then the ALSA "default" device, and
// falls back to a silent device that keeps the same timing by the real clock
// (IsSilent() is true).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace platform {

enum class SoundSystem { kPulse, kAlsa, kNone };

// What the user asked for (--sound, --device).
struct SoundChoice {
  std::optional<SoundSystem> system;  // none: PulseAudio, then ALSA
  std::string device;                 // empty: each system's default
};

// One device to try: a PulseAudio sink (empty for the server's default) or
// an ALSA PCM name.
struct SoundDevice {
  SoundSystem system;
  std::string name;
  bool operator==(const SoundDevice&) const = default;
};

// The devices to try, in order, at start and at every later reconnect; none
// for kNone. A device named without a system is tried as a PulseAudio sink,
// then as an ALSA PCM.
std::vector<SoundDevice> DevicesToTry(const SoundChoice& choice);

// Why there is no sound when none of those opened, for a message after
// "no sound device: ".
std::string NoDeviceReason(const SoundChoice& choice);

std::unique_ptr<Sound> OpenAudio(const SoundChoice& choice = {});

}  // namespace platform
