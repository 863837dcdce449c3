#include "devices/audio_sinks.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr char kAppName[] = "morse-trainer";
constexpr std::int64_t kBytesPerSample = 2;

// PulseAudio through its plain (not threaded) main loop, iterated only by the
// thread that writes, so the whole path from our samples to the server's
// socket runs in the engine's writer thread and no library thread of its own
// sits in between.
class PulseSink : public PcmSink {
 public:
  PulseSink() : loop_(pa_mainloop_new()) {}
  ~PulseSink() override {
    if (timing_ != nullptr) {
      pa_operation_cancel(timing_);
      pa_operation_unref(timing_);
    }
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

  bool Open(int sampleRate, double bufferSeconds, const std::string& device) {
    rate_ = sampleRate;
    const char* sinkName = device.empty() ? nullptr : device.c_str();  // null: the server's default
    silence_.assign(static_cast<std::size_t>(bufferSeconds * sampleRate), 0);
    start_.reserve(silence_.size() + static_cast<std::size_t>(sampleRate / 5));
    if (loop_ == nullptr) return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), kAppName);
    if (context_ == nullptr || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !WaitFor([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })) {
      return false;
    }
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sampleRate), 1};
    stream_ = pa_stream_new(context_, "Morse code", &sampleSpec, nullptr);
    if (stream_ == nullptr) return false;
    // The server holds up to `bufferSeconds` of our sound, so a stall of
    // this program is not heard. Playback starts with the first few
    // milliseconds: the engine writes all it has at once, so a fresh tone
    // starts at once, and after a real underrun the stream waits for that
    // much again rather than skipping, so nothing is cut.
    //
    // Early requests: without them the server sets the whole sink's latency
    // from our long buffer (2 s), for every other program on it too; a sink
    // that mixes that far ahead also runs our clock ahead of what was heard
    // and leaves a monitor recorder with nothing. With them the sink's
    // latency asked for is one request, a few milliseconds, as any
    // interactive program asks, and the buffer stays ours. On PipeWire the
    // request is the node's latency, so while we are connected the whole
    // graph runs in cycles of 256 samples rather than its default 1024: a
    // key's tone reaches a listener a cycle or two later, not four or eight
    // (a graph that short misses cycles only where the server's real-time
    // threads wake late; bench/README.md).
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(bufferSeconds * sampleRate) * kBytesPerSample;
    attr.prebuf = static_cast<std::uint32_t>(sampleRate / 200) * kBytesPerSample;
    attr.minreq = static_cast<std::uint32_t>(sampleRate / 200) * kBytesPerSample;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream_set_underflow_callback(stream_, CountUnderflow, this);
    return pa_stream_connect_playback(stream_, sinkName, &attr, PA_STREAM_EARLY_REQUESTS, nullptr, nullptr) ==
               0 &&
           WaitFor([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }) && UpdateTiming() &&
           ReadSinkLatency();
  }

  int Underflows() const override { return underflows_.load(); }

  std::int64_t Room() override {
    Pump();
    if (!Healthy()) return -1;
    const std::size_t room = pa_stream_writable_size(stream_);
    if (room == static_cast<std::size_t>(-1)) return -1;
    // Less what is held back for a fresh start.
    return std::max<std::int64_t>(
        0, static_cast<std::int64_t>(room) / kBytesPerSample - static_cast<std::int64_t>(start_.size()));
  }

  // The server starts a stream that ran dry as soon as the lead is in (it
  // is longer than the prebuffer), and on a busy machine it may read our
  // next write only after the lead and the first piece have played: the
  // sink then mixes silence into the tone (measured: about 100 samples,
  // 5 ms into a first tone). So a fresh start goes out as one write, the
  // lead and at least a tenth of a second of sound, or all the caller had,
  // sent at its next look.
  bool Write(std::span<const std::int16_t> samples) override {
    // (A notice that the stream ran dry, read while a start is held back,
    // is of the sound before it.)
    if (std::exchange(dry_, false) && start_.empty() && !HoldLead()) return false;
    if (!start_.empty()) {
      start_.insert(start_.end(), samples.begin(), samples.end());
      return static_cast<std::int64_t>(start_.size()) - leadLength_ < rate_ / 10 ? Healthy() : SendStart();
    }
    const std::int64_t offset = -std::exchange(takenBack_, 0) * kBytesPerSample;
    if (pa_stream_write(stream_, samples.data(), samples.size_bytes(), nullptr, offset, PA_SEEK_RELATIVE) <
        0) {
      return false;
    }
    // Send it now rather than at the next wait.
    Pump();
    return Healthy();
  }

  // What is still to be heard, from the server's last timing report: the
  // position it was playing when it made the report (stamped with its own
  // clock), run on by the time since. Not the library's smoothed latency,
  // which dates each report by when this thread got round to reading it and
  // so drifts by up to the writer's sleep. Reports are asked for every few
  // milliseconds while sound is pending.
  std::int64_t Pending() override {
    if (!start_.empty()) SendStart();
    const pa_timing_info* info = pa_stream_get_timing_info(stream_);
    const bool valid = info != nullptr && info->write_index_corrupt == 0 && info->read_index_corrupt == 0;
    // While a stream waits to start (or no report holds), ask at every look:
    // the start is what the caller waits to see.
    const bool starting = !valid || (info->playing == 0 && info->write_index > info->read_index);
    if (timing_ == nullptr &&
        (starting || std::chrono::steady_clock::now() - lastTiming_ > kTimingInterval)) {
      timing_ = pa_stream_update_timing_info(stream_, TimingArrived, this);
    }
    if (!valid) return 0;
    const std::int64_t written = info->write_index / kBytesPerSample;
    // PipeWire's PulseAudio server reports no sink latency at all, though
    // what it has read is still a graph cycle from being played: take one
    // request's worth (the cycle our stream asks for) rather than run ahead.
    const pa_usec_t sinkUsec = info->sink_usec != 0 ? info->sink_usec : kUnreportedSinkUsec;
    std::int64_t played = info->read_index / kBytesPerSample - Samples(sinkUsec);
    if (info->playing != 0) {
      // Never past what the server had when it answered: what was written
      // after a stream ran dry starts only when the next report says so.
      played = std::min(played + Samples(pa_timeval_age(&info->timestamp)), reportedWritten_);
    }
    // The lead of silence before a fresh start is the sink's own, not
    // the engine's sound.
    const std::int64_t leadLeft = std::clamp<std::int64_t>(leadEnd_ - played, 0, leadLength_);
    const std::int64_t pending = std::max<std::int64_t>(0, written - played - leadLeft);
    // An underflow reported early (while much is still to play) is not the end.
    return dry_ && pending < rate_ / 50 ? 0 : pending;
  }

  // Only what the server has not yet read from our stream: it mixes ahead
  // of the listener, and a sink that does not rewind cannot take back what
  // it has mixed (one that does would, but its monitor has passed it on).
  // Where it reads now is worked out from its last report, with a margin
  // for the piece it reads at a time.
  std::int64_t TakeBack(std::int64_t samples) override {
    if (samples <= 0 || dry_) return 0;
    if (!start_.empty()) {
      // A fresh start still held back: its sound, not its lead.
      const std::int64_t back =
          std::clamp<std::int64_t>(samples, 0, static_cast<std::int64_t>(start_.size()) - leadLength_);
      start_.resize(start_.size() - static_cast<std::size_t>(back));
      return back;
    }
    const pa_timing_info* info = pa_stream_get_timing_info(stream_);
    if (info == nullptr || info->write_index_corrupt != 0 || info->read_index_corrupt != 0) return 0;
    std::int64_t read = info->read_index / kBytesPerSample;
    if (info->playing != 0) read += Samples(pa_timeval_age(&info->timestamp));
    const std::int64_t unread =
        info->write_index / kBytesPerSample - takenBack_ - read - rate_ * kTakeBackMarginMs / 1000;
    const std::int64_t back = std::clamp<std::int64_t>(samples, 0, std::max<std::int64_t>(0, unread));
    takenBack_ += back;
    return back;
  }

  void Drop() override {
    start_.clear();
    takenBack_ = 0;
    pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr);
    if (flush != nullptr) {
      WaitFor([flush] { return pa_operation_get_state(flush) != PA_OPERATION_RUNNING; });
      pa_operation_unref(flush);
    }
    // Emptied, the stream starts again with the next write as after running
    // dry, where the sink has mixed our silence ahead: that write needs the
    // lead as much.
    dry_ = true;
    UpdateTiming();
  }

 private:
  std::int64_t Samples(pa_usec_t usec) const { return static_cast<std::int64_t>(usec) * rate_ / 1000000; }

  void Pump() {
    while (pa_mainloop_iterate(loop_, 0, nullptr) > 0) {
    }
  }

  // The latency the sink now runs at, ours or a shorter one asked for by
  // another stream, or its own least; the most it mixes ahead while we are
  // connected (0 when it does not say).
  bool ReadSinkLatency() {
    pa_operation* info = pa_context_get_sink_info_by_index(
        context_, pa_stream_get_device_index(stream_),
        [](pa_context*, const pa_sink_info* sink, int, void* self) {
          if (sink != nullptr) static_cast<PulseSink*>(self)->sinkLatencyUsec_ = sink->configured_latency;
        },
        this);
    if (info == nullptr) return true;  // not known: the report's own figure is all there is
    const bool answered = WaitFor([info] { return pa_operation_get_state(info) != PA_OPERATION_RUNNING; });
    pa_operation_unref(info);
    return answered;
  }

  // Fresh timing from the server before going on.
  bool UpdateTiming() {
    if (timing_ == nullptr) timing_ = pa_stream_update_timing_info(stream_, TimingArrived, this);
    if (timing_ == nullptr) return false;
    return WaitFor([this] { return timing_ == nullptr; });
  }

  // A stream that ran dry starts again where the server has already mixed
  // ahead; a sink that rewinds moves the start back to the play position,
  // and its monitor cannot take back what it has already passed on, so a
  // recorder there loses the start. What is lost is this lead of silence,
  // as long as the part mixed ahead, instead of the tone's first
  // milliseconds. Once the sink runs at our latency a tenth of a second
  // covers it; the first sound after connecting may meet an idle sink's
  // silence mixed up to 2 s ahead, which drains only as it plays. The lead
  // is held back to go out with the sound (SendStart).
  bool HoldLead() {
    const pa_timing_info* info = pa_stream_get_timing_info(stream_);
    if (info == nullptr || info->write_index_corrupt != 0) return true;
    const std::int64_t longest =
        std::exchange(joined_, false) ? static_cast<std::int64_t>(silence_.size()) : rate_ / 10;
    // The report is a moment of a sawtooth: the sink mixes a block ahead,
    // then plays it down. So never less than the latency it runs at; and
    // what it had mixed ahead at our connecting (up to 2 s for an idle sink)
    // has drained by the time since the report.
    const pa_usec_t age = pa_timeval_age(&info->timestamp);
    const pa_usec_t ahead = std::max(info->sink_usec > age ? info->sink_usec - age : 0, sinkLatencyUsec_);
    const std::int64_t lead = std::min(longest, rate_ * kLeadMs / 1000 + Samples(ahead));
    const std::int64_t start = info->write_index / kBytesPerSample;
    start_.assign(silence_.begin(), silence_.begin() + static_cast<std::ptrdiff_t>(lead));
    leadLength_ = lead;
    leadEnd_ = start + lead;
    return true;
  }

  // The fresh start's lead and sound in one write; then, at once, the
  // server's clock, or the start would be seen only at the next regular
  // report.
  bool SendStart() {
    const bool sent = pa_stream_write(stream_, start_.data(), start_.size() * kBytesPerSample, nullptr, 0,
                                      PA_SEEK_RELATIVE) >= 0;
    start_.clear();
    if (!sent) return false;
    if (timing_ == nullptr) timing_ = pa_stream_update_timing_info(stream_, TimingArrived, this);
    Pump();
    return Healthy();
  }

  static void TimingArrived(pa_stream* stream, int, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    sink->lastTiming_ = std::chrono::steady_clock::now();
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info != nullptr) sink->reportedWritten_ = info->write_index / kBytesPerSample;
    if (sink->timing_ != nullptr) {
      pa_operation_unref(sink->timing_);
      sink->timing_ = nullptr;
    }
  }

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

  // Only a stream that has played all it was given is dry. A notice can
  // come after later writes (the server sends one when a flush empties the
  // stream, or as our next write is on its way): taken then, it would put
  // a lead of silence inside the tone being written.
  static void CountUnderflow(pa_stream* stream, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    ++sink->underflows_;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const std::int64_t at = pa_stream_get_underflow_index(stream);
    if (info == nullptr || info->write_index_corrupt != 0 || at < 0 || at >= info->write_index) {
      sink->dry_ = true;
    }
  }

  static constexpr std::chrono::milliseconds kTimingInterval{10};

  pa_mainloop* loop_;
  int rate_ = 0;
  pa_operation* timing_ = nullptr;  // a timing report asked for
  std::chrono::steady_clock::time_point lastTiming_;
  std::int64_t reportedWritten_ = 0;  // samples the server had at its last report
  bool dry_ = true;                   // ran dry since the last write
  static constexpr std::int64_t kLeadMs = 2;
  // How far ahead of its reported read position the server may have read
  // by now: a piece of the sink's own.
  static constexpr std::int64_t kTakeBackMarginMs = 3;
  std::int64_t takenBack_ = 0;                            // the next write goes this far back
  static constexpr pa_usec_t kUnreportedSinkUsec = 5000;  // one request (minreq)
  std::vector<std::int16_t> silence_;                     // the longest lead, allocated once
  std::vector<std::int16_t> start_;                       // a fresh start held back until it goes out whole
  std::int64_t leadEnd_ = 0;                              // where the last lead of silence ends, in samples
  std::int64_t leadLength_ = 0;                           // and its length
  pa_usec_t sinkLatencyUsec_ = 0;                         // the sink's configured latency
  bool joined_ = true;                                    // no sound written since the stream connected
  std::atomic<int> underflows_{0};
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

class AlsaSink : public PcmSink {
 public:
  explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaSink() override { snd_pcm_close(pcm_); }
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  std::int64_t Room() override {
    snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      // The device ran dry (at the end of every stretch of sound, or in a
      // stall): prepare it again; the first write starts it.
      if (avail == -EPIPE) ++underflows_;
      if (snd_pcm_recover(pcm_, static_cast<int>(avail), 1) < 0) return -1;
      avail = snd_pcm_avail_update(pcm_);
      if (avail < 0) return -1;
    }
    return avail;
  }

  bool Write(std::span<const std::int16_t> samples) override {
    while (!samples.empty()) {
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
      if (written < 0) {
        if (written == -EPIPE) ++underflows_;
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      samples = samples.subspan(static_cast<std::size_t>(written));
    }
    return true;
  }

  std::int64_t Pending() override {
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return 0;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
    return delay;
  }

  void Drop() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }

  std::int64_t TakeBack(std::int64_t samples) override {
    if (samples <= 0 || snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return 0;
    const snd_pcm_sframes_t can = snd_pcm_rewindable(pcm_);
    if (can <= 0) return 0;
    const snd_pcm_sframes_t back =
        snd_pcm_rewind(pcm_, static_cast<snd_pcm_uframes_t>(std::min<std::int64_t>(samples, can)));
    return back > 0 ? back : 0;
  }

  int Underflows() const override { return underflows_.load(); }

 private:
  snd_pcm_t* pcm_;
  std::atomic<int> underflows_{0};
};

// A device that plays each written sample at the rate, starting when it is
// written to an empty buffer: what is still pending follows from the clock.
class SilentSink : public PcmSink {
 public:
  SilentSink(int sampleRate, double bufferSeconds, std::int64_t pending, AudioClock& clock)
      : clock_(clock), rate_(sampleRate), capacity_(static_cast<std::int64_t>(bufferSeconds * sampleRate)) {
    written_ = pending;
    runStart_ = clock_.Now();
  }

  std::int64_t Room() override { return std::max<std::int64_t>(0, capacity_ - Pending()); }

  bool Write(std::span<const std::int16_t> samples) override {
    const auto now = clock_.Now();
    if (Played(now) >= written_) {
      runStart_ = now;
      runFrom_ = written_;
    }
    written_ += static_cast<std::int64_t>(samples.size());
    return true;
  }

  std::int64_t Pending() override { return written_ - Played(clock_.Now()); }

  std::int64_t TakeBack(std::int64_t samples) override {
    const std::int64_t back = std::clamp<std::int64_t>(samples, 0, Pending());
    written_ -= back;
    return back;
  }

  void Drop() override {
    runFrom_ = written_;
    runStart_ = clock_.Now() - std::chrono::hours(1);
  }

  bool IsSilent() const override { return true; }

 private:
  std::int64_t Played(AudioClock::TimePoint now) const {
    const double seconds = std::chrono::duration<double>(now - runStart_).count();
    return std::min(written_, runFrom_ + static_cast<std::int64_t>(seconds * rate_));
  }

  AudioClock& clock_;
  int rate_;
  std::int64_t capacity_;
  std::int64_t written_ = 0;
  std::int64_t runFrom_ = 0;
  AudioClock::TimePoint runStart_;
};

// ALSA reports configuration problems on stderr, which is the terminal the
// program draws on; the fallback to the next device is report enough.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

std::unique_ptr<PcmSink> OpenPulseSink(int sampleRate, double bufferSeconds, const std::string& device) {
  auto sink = std::make_unique<PulseSink>();
  if (!sink->Open(sampleRate, bufferSeconds, device)) return nullptr;
  return sink;
}

std::unique_ptr<PcmSink> OpenAlsaSink(int sampleRate, double bufferSeconds, const std::string& device) {
  // The pulse plugin starts a thread of its own in snd_pcm_open.
  const SignalsBlocked blocked;
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  const char* name = device.empty() ? "default" : device.c_str();
  if (snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  snd_pcm_sw_params_t* sw = nullptr;
  // A plugin that hands the sound on to a server (PulseAudio's, PipeWire's)
  // makes a server stream of the buffer asked for, without the early
  // requests our own PulseAudio stream uses: a long one sets the sink's
  // latency and, measured, splits tones at the monitor. The server buffers
  // there, so a fifth of a second is enough.
  const double seconds =
      snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG ? std::min(bufferSeconds, 0.2) : bufferSeconds;
  // A start threshold of one sample: a fresh tone starts as soon as it is
  // written, and the engine writes all it has at once.
  const bool ok =
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         static_cast<unsigned>(sampleRate), 1, static_cast<unsigned>(seconds * 1e6)) >= 0 &&
      snd_pcm_sw_params_malloc(&sw) >= 0 && snd_pcm_sw_params_current(pcm, sw) >= 0 &&
      snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) >= 0 && snd_pcm_sw_params(pcm, sw) >= 0;
  if (sw != nullptr) snd_pcm_sw_params_free(sw);
  if (!ok) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(pcm);
}

std::unique_ptr<PcmSink> MakeSilentSink(int sampleRate, double bufferSeconds, std::int64_t pending,
                                        AudioClock& clock) {
  return std::make_unique<SilentSink>(sampleRate, bufferSeconds, pending, clock);
}

}  // namespace platform
