#include "devices/audio.h"

#include "devices/audio_engine.h"
#include "devices/audio_sinks.h"

namespace platform {

namespace {

std::unique_ptr<PcmSink> OpenDevice(const AudioTiming& timing) {
  // Any thread the sound libraries start while opening inherits this mask.
  const SignalsBlocked blocked;
  std::unique_ptr<PcmSink> sink = OpenPulseSink(kAudioSampleRate, timing.bufferSeconds);
  if (!sink) sink = OpenAlsaSink(kAudioSampleRate, timing.bufferSeconds);
  return sink;
}

}  // namespace

std::unique_ptr<Sound> OpenAudio() {
  const AudioTiming timing;
  std::unique_ptr<PcmSink> sink = OpenDevice(timing);
  if (!sink) sink = MakeSilentSink(kAudioSampleRate, timing.bufferSeconds);
  return std::make_unique<AudioEngine>(std::move(sink), timing, [timing] { return OpenDevice(timing); });
}

}  // namespace platform
