/*
 * Opens a mono 32-bit float record stream on the sound server and wraps it as a SoundCapture.
 * OpenPulseCapture sets the format and a small fragment size, opens the named source (or the
 * server's default), and hands the stream to PulseCapture. PulseCapture owns the stream and frees
 * it when destroyed. Read blocks to fill the caller's span and keeps the server's error text for
 * Error().
 */
#include "devices/pulse_capture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>

namespace platform {

namespace {

class PulseCapture final : public SoundCapture {
 public:
  explicit PulseCapture(pa_simple* stream) : stream_(stream) {}
  ~PulseCapture() override { pa_simple_free(stream_); }
  PulseCapture(const PulseCapture&) = delete;
  PulseCapture& operator=(const PulseCapture&) = delete;

  int SampleRate() const override { return kCaptureSampleRate; }

  bool Read(std::span<float> into) override {
    int code = 0;
    // The read blocks until the whole span is filled, so it is sized in bytes, four per sample. A
    // failed read leaves its text in error_, and a later successful read does not clear it.
    if (pa_simple_read(stream_, into.data(), into.size_bytes(), &code) < 0) {
      error_ = pa_strerror(code);
      return false;
    }
    return true;
  }

  std::string Error() const override { return error_; }

 private:
  pa_simple* stream_;
  std::string error_;
};

}  // namespace

std::unique_ptr<SoundCapture> OpenPulseCapture(std::string& error, const std::string& source) {
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kCaptureSampleRate, 1};
  // The server sends what it has every 20 ms instead of its default of
  // about two seconds, so the text keeps up with the key.
  pa_buffer_attr attributes{};
  // All bits set asks the server to choose the maximum buffer size.
  attributes.maxlength = UINT32_MAX;
  // The fragment size is in bytes: 48000 / 50 = 960 samples of 20 ms, times 4 bytes each, gives
  // 3840.
  attributes.fragsize = static_cast<std::uint32_t>(kCaptureSampleRate / 50 * sizeof(float));
  int code = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "morse-trainer", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
                    "Morse decoder", &format, nullptr, &attributes, &code);
  if (stream == nullptr) {
    error = std::string("cannot record from the sound server: ") + pa_strerror(code);
    return nullptr;
  }
  return std::make_unique<PulseCapture>(stream);
}

}  // namespace platform
