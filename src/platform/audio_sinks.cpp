#include "platform/audio_sinks.h"

#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

constexpr char kAppName[] = "morse-trainer";

// PulseAudio through its plain (not threaded) main loop, iterated only by the
// thread that writes, so the whole path from our samples to the server's
// socket runs in the engine's writer thread and a busy machine cannot hold
// it up behind a library thread of normal priority.
class PulseSink : public PcmSink {
 public:
  PulseSink() : loop_(pa_mainloop_new()) {}
  ~PulseSink() override {
    if (stream_ != nullptr) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_mainloop_free(loop_);
  }
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  bool Open(int sampleRate, double bufferSeconds) {
    if (loop_ == nullptr) return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), kAppName);
    if (context_ == nullptr || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !WaitFor([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })) {
      return false;
    }
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sampleRate), 1};
    stream_ = pa_stream_new(context_, "Morse code", &sampleSpec, nullptr);
    if (stream_ == nullptr) return false;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(bufferSeconds * sampleRate) * 2;
    // The default start threshold, the whole target: after an idle stretch
    // the stream starts again only with a full buffer, so nothing is clipped.
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream_set_underflow_callback(stream_, CountUnderflow, this);
    return pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) ==
               0 &&
           WaitFor([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; });
  }

  int Underflows() const override { return underflows_.load(); }

  bool Write(std::span<const std::int16_t> samples) override {
    const auto* data = reinterpret_cast<const std::uint8_t*>(samples.data());
    std::size_t bytes = samples.size_bytes();
    while (bytes > 0) {
      const std::size_t room = pa_stream_writable_size(stream_);
      if (room == static_cast<std::size_t>(-1)) return false;
      if (room == 0) {
        if (!WaitFor([this] { return pa_stream_writable_size(stream_) != 0; })) return false;
        continue;
      }
      const std::size_t n = std::min(room, bytes);
      if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
      data += n;
      bytes -= n;
    }
    // Send it now rather than at the next wait.
    while (pa_mainloop_iterate(loop_, 0, nullptr) > 0) {
    }
    writing_ = true;
    return Healthy();
  }
  void Resume() override { writing_ = false; }

 private:
  bool Healthy() const {
    return pa_context_get_state(context_) == PA_CONTEXT_READY &&
           (stream_ == nullptr || pa_stream_get_state(stream_) == PA_STREAM_READY ||
            pa_stream_get_state(stream_) == PA_STREAM_CREATING);
  }

  // Runs the main loop until `done`; false when the connection failed or the
  // server stayed silent for two seconds.
  template <typename Done>
  bool WaitFor(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      const pa_context_state_t state = pa_context_get_state(context_);
      const bool connecting = state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state);
      if (!PA_CONTEXT_IS_GOOD(state) || (!connecting && !Healthy())) return false;
      if (std::chrono::steady_clock::now() > giveUp) return false;
      if (pa_mainloop_prepare(loop_, 100000) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0) {
        return false;
      }
    }
    return true;
  }

  // An underflow while the engine keeps writing is a dropout; the ones after
  // an idle stretch, when the engine stopped writing on purpose, are not.
  static void CountUnderflow(pa_stream*, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    if (sink->writing_) ++sink->underflows_;
  }

  pa_mainloop* loop_;
  std::atomic<int> underflows_{0};
  bool writing_ = false;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

class AlsaSink : public PcmSink {
 public:
  explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaSink() override { snd_pcm_close(pcm_); }
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  bool Write(std::span<const std::int16_t> samples) override {
    while (!samples.empty()) {
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
      if (written < 0) {
        // An underrun after an idle stretch is expected: prepare and go on.
        // The start threshold holds playback until the buffer is full, so the
        // first tone after it is not clipped.
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      samples = samples.subspan(static_cast<std::size_t>(written));
    }
    return true;
  }

 private:
  snd_pcm_t* pcm_;
};

class SilentSink : public PcmSink {
 public:
  SilentSink(int sampleRate, double bufferSeconds) : rate_(sampleRate), buffer_(bufferSeconds) { Resume(); }

  bool Write(std::span<const std::int16_t> samples) override {
    written_ += static_cast<std::int64_t>(samples.size());
    const auto playedUpTo = std::chrono::duration<double>(static_cast<double>(written_) / rate_ - buffer_);
    std::this_thread::sleep_until(start_ + std::chrono::duration_cast<Clock::duration>(playedUpTo));
    return true;
  }
  void Resume() override {
    start_ = Clock::now();
    written_ = 0;
  }
  bool IsSilent() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;
  int rate_;
  double buffer_;
  Clock::time_point start_;
  std::int64_t written_ = 0;
};

// ALSA reports configuration problems on stderr, which is the terminal the
// program draws on; the fallback to the next device is report enough.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<PcmSink> OpenPulseSink(int sampleRate, double bufferSeconds) {
  auto sink = std::make_unique<PulseSink>();
  if (!sink->Open(sampleRate, bufferSeconds)) return nullptr;
  return sink;
}

std::unique_ptr<PcmSink> OpenAlsaSink(int sampleRate, double bufferSeconds) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         static_cast<unsigned>(sampleRate), 1,
                         static_cast<unsigned>(bufferSeconds * 1e6)) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(pcm);
}

std::unique_ptr<PcmSink> MakeSilentSink(int sampleRate, double bufferSeconds) {
  return std::make_unique<SilentSink>(sampleRate, bufferSeconds);
}

}  // namespace platform
