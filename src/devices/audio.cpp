/*
 * Turns the user's sound choice into an engine. DevicesToTry lists the devices in order,
 * OpenDevice opens the first that answers, and a silent sink stands in when none does. The engine
 * gets a reopen function bound to that same list and timing, so later reconnects try exactly those
 * devices. NoDeviceReason and Describe word the message for when none opened.
 */
#include "devices/audio.h"

#include <utility>

#include "devices/audio_engine.h"
#include "devices/audio_sinks.h"

namespace platform {

namespace {

// The first device that opens wins, so the list's order decides which system is used; the result
// is null when every device failed or the list was empty.
std::unique_ptr<PcmSink> OpenDevice(const std::vector<SoundDevice>& devices, const AudioTiming& timing) {
  // Any thread the sound libraries start while opening inherits this mask.
  const SignalsBlocked blocked;
  for (const SoundDevice& device : devices) {
    std::unique_ptr<PcmSink> sink = device.system == SoundSystem::kPulse
                                        ? OpenPulseSink(kAudioSampleRate, timing.bufferSeconds, device.name)
                                        : OpenAlsaSink(kAudioSampleRate, timing.bufferSeconds, device.name);
    if (sink) return sink;
  }
  return nullptr;
}

std::string Describe(const SoundDevice& device) {
  if (device.system == SoundSystem::kAlsa) return "ALSA device \"" + device.name + "\"";
  if (device.name.empty()) return "the default PulseAudio sink";
  return "PulseAudio sink \"" + device.name + "\"";
}

}  // namespace

std::vector<SoundDevice> DevicesToTry(const SoundChoice& choice) {
  const std::string alsaName = choice.device.empty() ? "default" : choice.device;
  // With no system chosen, the list is a PulseAudio sink by the given name (empty for the server
  // default), then ALSA by that name or "default".
  if (!choice.system) return {{SoundSystem::kPulse, choice.device}, {SoundSystem::kAlsa, alsaName}};
  switch (*choice.system) {
    case SoundSystem::kPulse: return {{SoundSystem::kPulse, choice.device}};
    case SoundSystem::kAlsa: return {{SoundSystem::kAlsa, alsaName}};
    case SoundSystem::kNone: break;
  }
  // kNone reaches here: no devices, so OpenAudio opens only the silent sink.
  return {};
}

std::string NoDeviceReason(const SoundChoice& choice) {
  // With nothing named, both defaults were tried, so one general message covers it.
  if (!choice.system && choice.device.empty()) {
    return "no PulseAudio or PipeWire session and no ALSA device answered";
  }
  const std::vector<SoundDevice> devices = DevicesToTry(choice);
  if (devices.empty()) return "sound is off (--sound none)";
  if (devices.size() == 1) return Describe(devices[0]) + " could not be opened";
  return "neither " + Describe(devices[0]) + " nor " + Describe(devices[1]) + " could be opened";
}

std::unique_ptr<Sound> OpenAudio(const SoundChoice& choice) {
  const AudioTiming timing;
  std::vector<SoundDevice> devices = DevicesToTry(choice);
  std::unique_ptr<PcmSink> sink = OpenDevice(devices, timing);
  if (!sink) sink = MakeSilentSink(kAudioSampleRate, timing.bufferSeconds);
  // Sound that comes back comes from the same choice, never from a system
  // the user did not ask for; silence asked for is never given up.
  AudioEngine::Opener reopen;
  if (!devices.empty()) {
    reopen = [devices = std::move(devices), timing] { return OpenDevice(devices, timing); };
  }
  return std::make_unique<AudioEngine>(std::move(sink), timing, std::move(reopen));
}

}  // namespace platform
