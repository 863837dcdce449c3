#pragma once
// Where the rendered samples go: 48 kHz mono signed 16-bit, written in small
// chunks by the audio engine's writer thread.

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

class PcmSink {
 public:
  virtual ~PcmSink() = default;
  // Blocks until the device has taken the samples, keeping only about the
  // sink's buffer target queued ahead of the listener. False when the device
  // failed for good.
  virtual bool Write(std::span<const std::int16_t> samples) = 0;
  // Called when writing starts again after the engine let the device run dry
  // while nothing was to be played.
  virtual void Resume() {}
  virtual bool IsSilent() const { return false; }
  // Times the device ran out of samples while it was being fed (as far as
  // the device says), for the benchmarks.
  virtual int Underflows() const { return 0; }
};

// nullptr when no server answers or no device opens.
std::unique_ptr<PcmSink> OpenPulseSink(int sampleRate, double bufferSeconds);
std::unique_ptr<PcmSink> OpenAlsaSink(int sampleRate, double bufferSeconds);
// Plays nothing but takes the samples at the pace a device would.
std::unique_ptr<PcmSink> MakeSilentSink(int sampleRate, double bufferSeconds);

}  // namespace platform
