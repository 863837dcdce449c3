#include "platform/audio.h"

#include "platform/audio_engine.h"
#include "platform/audio_sinks.h"

namespace platform {

std::unique_ptr<Sound> OpenAudio() {
  // Any thread the sound libraries start while opening inherits this mask.
  const SignalsBlocked blocked;
  const AudioTiming timing;
  std::unique_ptr<PcmSink> sink = OpenPulseSink(kAudioSampleRate, timing.bufferSeconds);
  if (!sink) sink = OpenAlsaSink(kAudioSampleRate, timing.bufferSeconds);
  if (!sink) sink = MakeSilentSink(kAudioSampleRate, timing.bufferSeconds);
  return std::make_unique<AudioEngine>(std::move(sink), timing);
}

}  // namespace platform
