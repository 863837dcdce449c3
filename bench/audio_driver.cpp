// Sends Morse through the real audio device (OpenAudio) with the sender's own
// durations, writes the list of requests for audio_analyse, and measures CPU
// use and the latency from a request to its first sample at a PulseAudio
// monitor.
//
// Every command takes --backend auto|pulse|alsa|silent (default auto); with
// a named back end --chunk-ms and --buffer-ms try other engine timings.
//   audio_driver send --wpm W [--calibration C] [--freq F] [--text T | --seconds S]
//                     [--events FILE] [--rest S (silence before the first tone)]
//                     [--stop-first 1 [--after-stop S] (the first tone S seconds after a Stop()
//                      that flushed a second of silence while it played)]
//                     [--ahead S (queued past the element shown, default 2.5)]
//                     [--air 1 (under every band condition at once)]
//                     [--record FILE.raw [--monitor SOURCE] [--trace FILE] [--record-buffer S]
//                      [--record-fragment-ms M]]
//       --record records SOURCE (default test.monitor) itself while sending,
//       holding up to S seconds (default 60) unread, in pieces of M ms
//       (default 5: arrival times are fine-grained; a call or recording
//       program asks for about 10, parecord for 2000);
//       --trace writes the recorder's holes, its clock origin and the time
//       of every screen step for audio_analyse --trace
//   audio_driver render ... --out FILE.raw      the same requests rendered straight
//                                              from the timeline (the ideal recording)
//   audio_driver idle [--seconds S]            CPU of an idle open device
//   audio_driver latency --monitor SOURCE [--trials N] [--rest S] [--rest-max S] [--freq F]
//   audio_driver sidetone --monitor SOURCE [--trials N] [--rest S] [--rest-max S] [--hold S]
//                         [--hold-max S] [--freq F] [--key-lead-ms M] [--watch-realtime 0|1]
//                         [--verbose 1]
//       a key held down (Sound::KeyDown/KeyUp): key down -> first loud
//       sample, key up -> last loud sample at the monitor; with a named
//       back end --key-lead-ms tries another lead for the held tone
//   audio_driver watch --monitor SOURCE --out FILE [--seconds S] [--quiet-ms M] [--realtime 0|1]
//       logs the steady_clock time of every tone onset at SOURCE (the first
//       loud sample after M ms, default 150, of silence) until SIGTERM

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "air/air.h"
#include "air/band_conditions.h"
#include "audio_events.h"
#include "core/tables.h"
#include "devices/audio.h"
#include "devices/audio_engine.h"
#include "morse/elements.h"
#include "platform/audio_timeline.h"
#include "platform/sound.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Options {
  std::map<std::string, std::string> values;
  std::string Get(const std::string& key, const std::string& fallback) const {
    const auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  double Number(const std::string& key, double fallback) const {
    const auto it = values.find(key);
    return it == values.end() ? fallback : std::atof(it->second.c_str());
  }
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 2; i + 1 < argc; i += 2) options.values[argv[i]] = argv[i + 1];
  return options;
}

// The sender's own elements of a text, as requests.
class MorseEvents {
 public:
  MorseEvents(const morse::PassTiming& timing, double frequencyHz)
      : timing_(timing), frequencyHz_(frequencyHz) {
    core::FillTables(tables_);
    list_.ditTicks = timing.dit.Count();
  }

  void AddText(const std::string& text) {
    for (const morse::Element& element : morse::TextElements(tables_, text, timing_)) {
      const bool tone = element.IsTone();
      list_.events.push_back({tone, tone ? frequencyHz_ : 0, element.ticks.Count()});
    }
  }
  // How long the requests sound together.
  double TotalSeconds() const {
    double ticks = 0;
    for (const auto& e : list_.events) ticks += e.ticks;
    return platform::ToAudioSeconds(platform::Ticks(ticks)).Count();
  }
  const audio_bench::EventList& List() const { return list_; }

 private:
  core::Tables tables_;
  morse::PassTiming timing_;
  double frequencyHz_;
  audio_bench::EventList list_;
};

const char kSampleText[] =
    "CQ CQ DE VE3ABC VE3ABC K = THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 "
    "PARIS PARIS , . ? / + $ ( ";

// Every band condition on at once, as live sending would play them: noise
// at 0 dB in 500 Hz, slow fading and flutter, three other stations, static.
std::unique_ptr<platform::AirEffect> EveryCondition(double toneHz) {
  air::BandConditions conditions;
  conditions.snrDb = 0;
  conditions.qsbHz = 0.5;
  conditions.flutterHz = 10;
  conditions.qrmStations = 3;
  conditions.qrnPerSecond = 2;
  conditions.seed = 1;
  conditions.sampleRate = platform::kAudioSampleRate;
  conditions.toneHz = toneHz;
  return air::MakeAir(conditions);
}

// With --air 1, every condition under the whole send until End().
class OnAir {
 public:
  OnAir(platform::Sound& sound, bool on, double toneHz) : sound_(sound), on_(on) {
    if (on_) sound_.SetAir(EveryCondition(toneHz));
  }
  void End() {
    if (on_) sound_.EndAir();
    on_ = false;
  }

 private:
  platform::Sound& sound_;
  bool on_;
};

// "auto" is the program's own choice (OpenAudio); "pulse", "alsa" and
// "silent" pick one back end.
std::unique_ptr<platform::Sound> OpenDevice(const Options& options) {
  const std::string backend = options.Get("--backend", "auto");
  std::unique_ptr<platform::Sound> sound;
  if (backend == "auto") {
    sound = platform::OpenAudio();
  } else {
    platform::AudioTiming timing;
    timing.chunkSeconds = options.Number("--chunk-ms", 1000 * timing.chunkSeconds) / 1000;
    timing.bufferSeconds = options.Number("--buffer-ms", 1000 * timing.bufferSeconds) / 1000;
    timing.keyLeadSeconds = options.Number("--key-lead-ms", 1000 * timing.keyLeadSeconds) / 1000;
    std::unique_ptr<platform::PcmSink> sink;
    if (backend == "pulse") sink = platform::OpenPulseSink(platform::kAudioSampleRate, timing.bufferSeconds);
    if (backend == "alsa") sink = platform::OpenAlsaSink(platform::kAudioSampleRate, timing.bufferSeconds);
    if (!sink) sink = platform::MakeSilentSink(platform::kAudioSampleRate, timing.bufferSeconds);
    sound = std::make_unique<platform::AudioEngine>(std::move(sink), timing);
  }
  std::fprintf(stderr, "audio_driver: device is %s\n", sound->IsSilent() ? "SILENT" : "sounding");
  return sound;
}

MorseEvents BuildEvents(const Options& options) {
  const auto wpm = static_cast<int>(options.Number("--wpm", 20));
  const auto calibration = static_cast<int>(options.Number("--calibration", 180));
  const double frequency = options.Number("--freq", 750);
  MorseEvents morse(morse::TimingFor(wpm, calibration), frequency);
  const double wantSeconds = options.Number("--seconds", 0);
  if (wantSeconds > 0) {
    while (morse.TotalSeconds() < wantSeconds) morse.AddText(kSampleText);
  } else {
    morse.AddText(options.Get("--text", kSampleText));
  }
  return morse;
}

bool WriteEventsOption(const Options& options, const MorseEvents& morse) {
  const std::string eventsPath = options.Get("--events", "");
  if (!eventsPath.empty() && !audio_bench::WriteEvents(eventsPath, morse.List())) {
    std::fprintf(stderr, "audio_driver: cannot write %s\n", eventsPath.c_str());
    return false;
  }
  return true;
}

int Render(const Options& options) {
  const MorseEvents morse = BuildEvents(options);
  if (!WriteEventsOption(options, morse)) return 1;
  platform::SampleTimeline timeline;
  std::vector<float> samples(4800, 0.0f);
  timeline.MixInto(samples);  // a lead-in, as a recording has
  for (const audio_bench::Event& e : morse.List().events) {
    if (e.tone) {
      timeline.Tone(e.frequencyHz, platform::Ticks(e.ticks), 0.5);
    } else {
      timeline.Pause(platform::Ticks(e.ticks));
    }
  }
  std::vector<float> rest(static_cast<std::size_t>(timeline.Ahead()) + 4800, 0.0f);
  timeline.MixInto(rest);
  samples.insert(samples.end(), rest.begin(), rest.end());
  std::FILE* out = std::fopen(options.Get("--out", "render.raw").c_str(), "wb");
  if (out == nullptr) return 1;
  for (float s : samples) {
    const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xff),
                                    static_cast<unsigned char>((v >> 8) & 0xff)};
    std::fwrite(bytes, 1, 2, out);
  }
  std::fclose(out);
  return 0;
}

// Records a PulseAudio source (48 kHz mono s16le) to a raw file with the
// asynchronous API, which shows a stretch the recorder itself lost as a
// hole in the stream: the hole is filled with zeros, so every later sample
// keeps its place, and counted, so that it is not taken for a gap in what
// was played. The buffer holds a minute by default, so a stalled reader
// loses nothing short of that. Each piece's arrival also ties the recording to
// steady_clock: the earliest arrival for its position is the truest.
class MonitorRecorder {
 public:
  struct Result {
    std::int64_t samples = 0;
    std::vector<audio_bench::Hole> holes;
    std::int64_t samplesLost = 0;
    // steady_clock seconds of sample 0, from the earliest arrival over all
    // pieces. The same over the first and over the last quarter: a loss
    // that came through as no hole moves the second away from the first.
    double originSeconds = 0;
    double firstQuarterOriginSeconds = 0;
    double lastQuarterOriginSeconds = 0;
    // The median of what the stream's own timing reports say, as a check.
    double timingOriginSeconds = 0;
    bool failed = false;
  };

  MonitorRecorder(const std::string& source, const std::string& path, double bufferSeconds,
                  double fragmentSeconds) {
    file_ = std::fopen(path.c_str(), "wb");
    loop_ = pa_threaded_mainloop_new();
    if (file_ == nullptr || loop_ == nullptr) return;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "audio_driver recorder");
    if (context_ == nullptr) return;
    pa_context_set_state_callback(context_, &MonitorRecorder::Signal, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return;
    if (pa_threaded_mainloop_start(loop_) < 0) return;
    running_ = true;
    pa_threaded_mainloop_lock(loop_);
    ok_ = Connect(source, bufferSeconds, fragmentSeconds);
    pa_threaded_mainloop_unlock(loop_);
    if (!ok_) return;
    // Wait for the first piece, so that nothing played is missed.
    std::unique_lock lock(mutex_);
    ok_ = arrived_.wait_for(lock, std::chrono::seconds(5), [this] { return !pieces_.empty(); });
  }
  ~MonitorRecorder() { Stop(); }
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  bool Ok() const { return ok_; }
  // The CPU its own thread has used so far, so that the sending figures
  // can leave the recording out.
  double ThreadCpuSeconds() const { return threadCpu_; }

  Result Stop() {
    if (running_) {
      pa_threaded_mainloop_lock(loop_);
      if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
      }
      pa_context_disconnect(context_);
      pa_threaded_mainloop_unlock(loop_);
      pa_threaded_mainloop_stop(loop_);
      running_ = false;
    }
    if (context_ != nullptr) pa_context_unref(context_);
    context_ = nullptr;
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    if (file_ != nullptr && std::fclose(file_) != 0) result_.failed = true;
    file_ = nullptr;
    std::lock_guard lock(mutex_);
    result_.originSeconds = Origin(0, pieces_.size());
    result_.firstQuarterOriginSeconds = Origin(0, pieces_.size() / 4);
    result_.lastQuarterOriginSeconds = Origin(pieces_.size() * 3 / 4, pieces_.size());
    if (!timingOrigins_.empty()) {
      const auto middle = timingOrigins_.begin() + static_cast<std::ptrdiff_t>(timingOrigins_.size() / 2);
      std::nth_element(timingOrigins_.begin(), middle, timingOrigins_.end());
      result_.timingOriginSeconds = *middle;
    }
    return result_;
  }

 private:
  std::atomic<double> threadCpu_{0};
  struct Piece {
    double arrival;  // steady_clock seconds
    std::int64_t endSample;
  };

  static void Signal(pa_context* /*context*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<MonitorRecorder*>(self)->loop_, 0);
  }
  static void SignalStream(pa_stream* /*stream*/, void* self) {
    pa_threaded_mainloop_signal(static_cast<MonitorRecorder*>(self)->loop_, 0);
  }
  static void OnRead(pa_stream* stream, std::size_t /*bytes*/, void* self) {
    static_cast<MonitorRecorder*>(self)->Read(stream);
  }

  // Under the mainloop lock.
  bool Connect(const std::string& source, double bufferSeconds, double fragmentSeconds) {
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    const pa_sample_spec format{PA_SAMPLE_S16LE, platform::kAudioSampleRate, 1};
    stream_ = pa_stream_new(context_, "record", &format, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &MonitorRecorder::SignalStream, this);
    pa_stream_set_read_callback(stream_, &MonitorRecorder::OnRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(std::lround(bufferSeconds * platform::kAudioSampleRate)) * 2;
    attr.fragsize = static_cast<std::uint32_t>(std::lround(fragmentSeconds * platform::kAudioSampleRate)) * 2;
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    constexpr auto kFlags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(stream_, source.c_str(), &attr, kFlags) < 0) return false;
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop_);
    }
  }

  // On the mainloop's thread.
  void Read(pa_stream* stream) {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    threadCpu_ = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      const double now = Seconds(Clock::now().time_since_epoch());
      const auto samples = static_cast<std::int64_t>(bytes / 2);
      const bool hole = data == nullptr;
      // The stream's own timing: how long ago the next sample to be read
      // was captured (a monitor captures what its sink plays; negative
      // when the sink has yet to play it).
      pa_usec_t latency = 0;
      int negative = 0;
      const bool timed = pa_stream_get_latency(stream, &latency, &negative) == 0;
      std::lock_guard lock(mutex_);
      if (timed && !hole) {
        const double signedLatency = (negative != 0 ? -1.0 : 1.0) * static_cast<double>(latency) / 1e6;
        timingOrigins_.push_back(now - signedLatency -
                                 static_cast<double>(result_.samples) / platform::kAudioSampleRate);
      }
      if (hole) {
        result_.holes.push_back({result_.samples, samples});
        result_.samplesLost += samples;
        zeros_.assign(bytes, 0);
        data = zeros_.data();
      }
      if (std::fwrite(data, 1, bytes, file_) != bytes) result_.failed = true;
      result_.samples += samples;
      if (!hole) pieces_.push_back({now, result_.samples});
      pa_stream_drop(stream);
      arrived_.notify_all();
    }
  }

  double Origin(std::size_t from, std::size_t to) const {
    double origin = std::numeric_limits<double>::infinity();
    for (std::size_t i = from; i < to; ++i) {
      origin = std::min(origin, pieces_[i].arrival -
                                    static_cast<double>(pieces_[i].endSample) / platform::kAudioSampleRate);
    }
    return origin;
  }

  std::FILE* file_ = nullptr;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool running_ = false;
  bool ok_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Piece> pieces_;
  std::vector<double> timingOrigins_;
  std::vector<char> zeros_;
  Result result_;
};

// Between the first and the last quarter of a recording the earliest
// arrivals were found up to 6 ms apart with nothing lost (5 ms pieces).
constexpr double kSilentLossSeconds = 0.015;

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(std::llround(p * static_cast<double>(values.size() - 1)))];
}

// As the sender does in a continuous pass: the requests are queued up to
// --ahead seconds past the element being shown, and each tone's screen step
// waits for its end mark. How far the audio clock had got past the mark when
// the wait returned is the step's lateness.
int Send(const Options& options) {
  const MorseEvents morse = BuildEvents(options);
  if (!WriteEventsOption(options, morse)) return 1;

  const std::string recordPath = options.Get("--record", "");
  std::unique_ptr<MonitorRecorder> recorder;
  if (!recordPath.empty()) {
    recorder = std::make_unique<MonitorRecorder>(options.Get("--monitor", "test.monitor"), recordPath,
                                                 options.Number("--record-buffer", 60),
                                                 options.Number("--record-fragment-ms", 5) / 1000);
    if (!recorder->Ok()) {
      std::fprintf(stderr, "audio_driver: cannot record the monitor to %s\n", recordPath.c_str());
      return 1;
    }
  }
  std::unique_ptr<platform::Sound> sound = OpenDevice(options);
  if (sound->IsSilent() && options.Get("--require-sound", "1") == "1") return 3;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.Number("--rest", 0)));
  // As a user stops a call: a second of silence queued and stopped while it
  // plays, so what is measured starts on a stream just emptied by a flush,
  // --after-stop seconds later.
  if (options.Get("--stop-first", "0") == "1") {
    sound->QueuePause(platform::ToTicks(platform::AudioSeconds(1.0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sound->Stop();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.Number("--after-stop", 0)));
  }
  const platform::AudioSeconds ahead(options.Number("--ahead", morse::kQueueAhead.Count()));
  OnAir onAir(*sound, options.Get("--air", "0") == "1", options.Number("--freq", 750));
  const auto recorderCpu = [&] { return recorder ? recorder->ThreadCpuSeconds() : 0.0; };
  const double cpuBefore = CpuSeconds() - recorderCpu();
  const auto start = Clock::now();
  const std::vector<audio_bench::Event>& events = morse.List().events;
  std::vector<platform::AudioSeconds> marks;
  std::vector<double> lateness;
  // steady_clock seconds: when each tone's wait returned, and when the
  // engine's clock says the tone's end was played
  std::vector<double> steps;
  std::vector<double> clockEnds;
  auto* engine = dynamic_cast<platform::AudioEngine*>(sound.get());
  std::size_t queued = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    while (queued < events.size() && (queued <= i || marks.back() < marks[i] + ahead)) {
      const audio_bench::Event& e = events[queued++];
      const platform::Ticks ticks(e.ticks);
      marks.push_back(e.tone ? sound->QueueTone(e.frequencyHz, ticks) : sound->QueuePause(ticks));
    }
    if (!events[i].tone) continue;
    sound->WaitHeard(marks[i]);
    steps.push_back(Seconds(Clock::now().time_since_epoch()));
    if (engine != nullptr) {
      const platform::AudioEngine::ClockReading reading = engine->LastClockReading();
      clockEnds.push_back(Seconds(reading.at.time_since_epoch()) - (reading.heard - marks[i]).Count());
    }
    lateness.push_back(1000 * (sound->Heard() - marks[i]).Count());
  }
  sound->WaitHeard(marks.back());
  onAir.End();
  const double wall = Seconds(Clock::now() - start);
  const double cpu = CpuSeconds() - recorderCpu() - cpuBefore;
  if (recorder) {
    // The monitor hands on the last samples a little after they were played,
    // and a recorder with long pieces gets them a piece later.
    std::this_thread::sleep_for(
        std::chrono::duration<double>(0.3 + options.Number("--record-fragment-ms", 5) / 1000));
    const MonitorRecorder::Result recorded = recorder->Stop();
    std::printf(
        "recorder: %.3f s recorded; recorder overruns: %zu, samples lost: %lld; clock origin from the "
        "last quarter %+.2f ms against the first, from the stream's timing %+.2f ms against the arrivals\n",
        static_cast<double>(recorded.samples) / platform::kAudioSampleRate, recorded.holes.size(),
        static_cast<long long>(recorded.samplesLost),
        1000 * (recorded.lastQuarterOriginSeconds - recorded.firstQuarterOriginSeconds),
        1000 * (recorded.timingOriginSeconds - recorded.originSeconds));
    // PulseAudio drops what overflows a record stream's buffer without a
    // hole; only the arrivals show it, as a later clock origin.
    if (recorded.lastQuarterOriginSeconds - recorded.firstQuarterOriginSeconds > kSilentLossSeconds) {
      std::printf(
          "recorder: samples were lost without a hole (the clock origin moved); positions after it are "
          "off\n");
    }
    if (recorded.failed) {
      std::fprintf(stderr, "audio_driver: the recording to %s failed\n", recordPath.c_str());
      return 1;
    }
    const std::string tracePath = options.Get("--trace", "");
    audio_bench::Trace trace;
    trace.originSeconds = recorded.originSeconds;
    trace.holes = recorded.holes;
    trace.stepSeconds = steps;
    trace.clockEndSeconds = clockEnds;
    if (!tracePath.empty() && !audio_bench::WriteTrace(tracePath, trace)) {
      std::fprintf(stderr, "audio_driver: cannot write %s\n", tracePath.c_str());
      return 1;
    }
  }
  if (engine != nullptr) {
    engine->Flush();
    const platform::AudioEngine::Stats stats = engine->GetStats();
    std::printf("fresh starts %lld, longest writer cycle %.2f ms, device underflows %d\n",
                static_cast<long long>(stats.freshStarts), 1000 * stats.longestWriterCycleSeconds,
                stats.deviceUnderflows);
  }
  const double nominal = morse.TotalSeconds();
  std::printf("sent %zu requests, dit %.6f ticks: nominal %.3f s, heard after %.3f s\n", events.size(),
              morse.List().ditTicks, nominal, wall);
  std::printf("screen step after its mark (audio clock): p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu\n",
              Percentile(lateness, 0.5), Percentile(lateness, 0.99), Percentile(lateness, 1),
              lateness.size());
  std::printf("CPU while sending (its recorder left out): %.3f s = %.2f %% of one core\n", cpu,
              100 * cpu / wall);
  return 0;
}

int Idle(const Options& options) {
  const double seconds = options.Number("--seconds", 10);
  std::unique_ptr<platform::Sound> sound = OpenDevice(options);
  sound->Tone(750, platform::Ticks(1));
  sound->PlayMusic("MB L8 T240 o2 B2>C2E-1.");
  // Past the music.
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  const double cpuBefore = CpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu = CpuSeconds() - cpuBefore;
  std::printf("CPU while idle: %.4f s in %.1f s = %.3f %% of one core\n", cpu, seconds, 100 * cpu / seconds);
  return 0;
}

// Reads the monitor in 1 ms pieces and notes when the first loud sample
// arrives; a 16-bit sample above a tenth of the tone's amplitude is the
// tone's attack (about 0.6 ms into its raised-cosine edge). With `onset`,
// also every tone's onset all along: the first loud sample after at least
// `quietSeconds` without one. `realtime` gives the reading thread the
// priority the engine's writer asks for, so that on a busy machine the
// watch's own wake-up is not what is measured.
class MonitorWatch {
 public:
  using OnsetLog = std::function<void(Clock::time_point)>;
  explicit MonitorWatch(const std::string& source, OnsetLog onset = {}, double quietSeconds = 0.15,
                        bool realtime = false)
      : onset_(std::move(onset)),
        quietSamples_(static_cast<std::int64_t>(quietSeconds * 48000)),
        sinceLoud_(quietSamples_),
        realtime_(realtime) {
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 48000, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = 96;
    int error = 0;
    // The library's own thread, which takes the samples from the server
    // before the reader does, is started here and inherits this thread's
    // priority: real-time too, when asked, for as long as it is made.
    int policy = SCHED_OTHER;
    sched_param saved{};
    pthread_getschedparam(pthread_self(), &policy, &saved);
    if (realtime_) RaiseToRealtime();
    stream_ = pa_simple_new(nullptr, "audio_driver", PA_STREAM_RECORD, source.c_str(), "watch", &sampleSpec,
                            nullptr, &attr, &error);
    pthread_setschedparam(pthread_self(), policy, &saved);
    if (stream_ != nullptr) reader_ = std::thread([this] { Read(); });
  }
  ~MonitorWatch() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  MonitorWatch(const MonitorWatch&) = delete;
  MonitorWatch& operator=(const MonitorWatch&) = delete;

  bool Ok() const { return stream_ != nullptr; }
  void Arm() {
    heard_ = false;
    armed_ = true;
  }
  bool Heard() const { return heard_; }
  Clock::time_point HeardAt() const { return heardAt_; }
  // The latest loud sample so far.
  Clock::time_point LastLoudAt() const { return Clock::time_point(Clock::duration(lastLoud_.load())); }

 private:
  static constexpr int kLoud = 1640;

  static void RaiseToRealtime() {
    sched_param param{};
    param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  }

  void Read() {
    if (realtime_) RaiseToRealtime();
    std::int16_t piece[48];
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(stream_, piece, sizeof piece, &error) < 0) return;
      const auto now = Clock::now();
      const auto sampleTime = [&](int i) {
        return now - std::chrono::microseconds((48 - i) * 1000000 / 48000);
      };
      for (int i = 0; i < 48; ++i) {
        if (std::abs(piece[i]) <= kLoud) {
          ++sinceLoud_;
          continue;
        }
        if (onset_ && sinceLoud_ >= quietSamples_) onset_(sampleTime(i));
        sinceLoud_ = 0;
        lastLoud_ = sampleTime(i).time_since_epoch().count();
        if (armed_ && !heard_) {
          heardAt_ = sampleTime(i);
          heard_ = true;
          armed_ = false;
        }
      }
    }
  }

  OnsetLog onset_;
  std::int64_t quietSamples_;
  std::int64_t sinceLoud_;  // the reader's own
  bool realtime_;
  pa_simple* stream_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> armed_{false};
  std::atomic<bool> heard_{false};
  Clock::time_point heardAt_;
  std::atomic<Clock::rep> lastLoud_{0};
};

std::atomic<bool> watchStopped{false};
extern "C" void StopWatching(int /*signal*/) { watchStopped = true; }

// Every tone's onset at the monitor, one steady_clock (CLOCK_MONOTONIC)
// time in seconds a line, until SIGTERM or SIGINT or --seconds have passed.
int Watch(const Options& options) {
  const std::string path = options.Get("--out", "onsets.txt");
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "audio_driver: cannot write %s\n", path.c_str());
    return 1;
  }
  std::signal(SIGTERM, StopWatching);
  std::signal(SIGINT, StopWatching);
  int onsets = 0;
  {
    MonitorWatch watch(
        options.Get("--monitor", "test.monitor"),
        [&](Clock::time_point at) {
          std::fprintf(out, "%.6f\n", Seconds(at.time_since_epoch()));
          std::fflush(out);
          ++onsets;
        },
        options.Number("--quiet-ms", 150) / 1000, options.Get("--realtime", "1") == "1");
    if (!watch.Ok()) {
      std::fprintf(stderr, "audio_driver: cannot record the monitor\n");
      std::fclose(out);
      return 1;
    }
    std::printf("audio_driver: watching\n");
    std::fflush(stdout);
    const auto end = Clock::now() + std::chrono::duration<double>(options.Number("--seconds", 1e6));
    while (!watchStopped && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fclose(out);
  std::printf("audio_driver: %d onsets\n", onsets);
  return 0;
}

// A key's tone as Type and listen queues it: one whole character (here a
// dah and its gaps). Three measures per press, all from the request (where
// the program has just read the key's byte): the server's play time of the
// tone's first sample, worked out from the engine's clock reading once it
// has passed it; when the wait for that sample returned (adding the
// waiting thread's wake-up); and when the sample reached the monitor.
int Latency(const Options& options) {
  const int trials = static_cast<int>(options.Number("--trials", 20));
  const double restMin = options.Number("--rest", 0.3);
  const double restMax = options.Number("--rest-max", restMin);
  const double frequency = options.Number("--freq", 750);
  MonitorWatch watch(options.Get("--monitor", "test.monitor"));
  if (!watch.Ok()) {
    std::fprintf(stderr, "audio_driver: cannot record the monitor\n");
    return 1;
  }
  std::unique_ptr<platform::Sound> sound = OpenDevice(options);
  auto* engine = dynamic_cast<platform::AudioEngine*>(sound.get());
  std::vector<double> playTime;
  std::vector<double> inProgram;
  std::vector<double> monitor;
  std::vector<double> monitorLessPlay;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> restBetween(restMin, restMax);
  for (int i = 0; i < trials; ++i) {
    const double rest = restBetween(random);
    std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    watch.Arm();
    const auto request = Clock::now();
    const platform::Ticks tone(1.0);
    const platform::AudioSeconds end = sound->QueueTone(frequency, tone);
    sound->QueuePause(platform::Ticks(0.5));
    sound->QueuePause(platform::Ticks(1));
    const platform::AudioSeconds start = end - platform::ToAudioSeconds(tone);
    const platform::AudioSeconds first = start + platform::AudioSeconds(1.0 / platform::kAudioSampleRate);
    sound->WaitHeard(first);
    inProgram.push_back(1000 * Seconds(Clock::now() - request));
    double played = std::numeric_limits<double>::quiet_NaN();
    if (engine != nullptr) {
      const platform::AudioEngine::ClockReading reading = engine->LastClockReading();
      if (reading.heard >= start) {
        played = 1000 * (Seconds(reading.at - request) - (reading.heard - start).Count());
        playTime.push_back(played);
      }
    }
    const auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (!watch.Heard() && Clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (watch.Heard()) {
      monitor.push_back(1000 * Seconds(watch.HeardAt() - request));
      if (!std::isnan(played)) monitorLessPlay.push_back(monitor.back() - played);
    } else {
      std::printf("trial %d: tone not heard at the monitor\n", i);
    }
  }
  if (inProgram.empty()) return 1;
  const auto report = [&](const char* what, const std::vector<double>& values) {
    if (values.empty()) return;
    std::printf("%s, rest %.2f-%.2f s, %zu presses: min %.2f ms, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                what, restMin, restMax, values.size(), Percentile(values, 0), Percentile(values, 0.5),
                Percentile(values, 0.99), Percentile(values, 1));
  };
  report("key -> server's play time of the first sample (clock reading)", playTime);
  report("key -> wait for the first sample returned (audio clock)", inProgram);
  report("key -> first sample at the monitor", monitor);
  report("monitor - play time, same press", monitorLessPlay);
  return 0;
}

// Underflows of the device while a key is held: how many, and when the
// first came (ms from the press; NaN: none).
struct HeldUnderflows {
  int count = 0;
  double firstMs = std::numeric_limits<double>::quiet_NaN();
};

// Sleeps until `releaseAt`, looking at the device's underflow count every
// millisecond. The writer reads the notice of the last release's end only
// when the press wakes it: what comes in the first 3 ms is that one.
HeldUnderflows HoldWatchingUnderflows(platform::AudioEngine* engine, Clock::time_point pressed,
                                      Clock::time_point releaseAt) {
  HeldUnderflows held;
  int before = 0;
  bool settled = false;
  while (Clock::now() < releaseAt) {
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::milliseconds(1), releaseAt - Clock::now()));
    if (engine == nullptr) continue;
    const int count = engine->GetStats().deviceUnderflows;
    if (!settled && Clock::now() - pressed >= std::chrono::milliseconds(3)) {
      before = count;
      settled = true;
    }
    if (settled && std::isnan(held.firstMs) && count > before)
      held.firstMs = 1000 * Seconds(Clock::now() - pressed);
  }
  if (engine != nullptr && settled) held.count = engine->GetStats().deviceUnderflows - before;
  return held;
}

// A straight key: the tone starts at KeyDown and ends at KeyUp. Per press,
// from the call: the first loud sample at the monitor after the key went
// down, and the last one after it came up (the release is a 4 ms fade; a
// tenth of full strength is passed about 3 ms into it). Where the time goes,
// per press: the call -> the writer's first samples of the tone to the
// device, the call -> the server's play time of the tone's first sample (from
// the engine's clock reading), the monitor less that play time, and the
// device's underflows while the key was down. The monitor's reader runs at
// real-time priority (a sound card is never late to read), so that its own
// wake-up on a busy machine is not what is measured; --watch-realtime 0
// leaves it at normal priority.
int SidetoneLatency(const Options& options) {
  const int trials = static_cast<int>(options.Number("--trials", 20));
  const double restMin = options.Number("--rest", 0.3);
  const double restMax = options.Number("--rest-max", restMin);
  const double holdMin = options.Number("--hold", 0.05);
  const double holdMax = options.Number("--hold-max", 0.3);
  const double frequency = options.Number("--freq", 750);
  const bool verbose = options.Get("--verbose", "0") == "1";
  MonitorWatch watch(options.Get("--monitor", "test.monitor"), {}, 0.15,
                     options.Get("--watch-realtime", "1") == "1");
  if (!watch.Ok()) {
    std::fprintf(stderr, "audio_driver: cannot record the monitor\n");
    return 1;
  }
  std::unique_ptr<platform::Sound> sound = OpenDevice(options);
  auto* engine = dynamic_cast<platform::AudioEngine*>(sound.get());
  std::vector<double> down;
  std::vector<double> up;
  std::vector<double> heardLonger;  // the tone at the monitor less the key's time down
  std::vector<double> written;      // the call -> the writer's first samples to the device
  std::vector<double> playTime;     // the call -> the server's play time of the first sample
  std::vector<double> monitorLessPlay;
  int pressesBroken = 0;  // presses with an underflow while the key was down
  std::mt19937 random(1);
  std::uniform_real_distribution<double> restBetween(restMin, restMax);
  std::uniform_real_distribution<double> holdFor(holdMin, holdMax);
  const double cpuBefore = CpuSeconds();
  for (int i = 0; i < trials; ++i) {
    std::this_thread::sleep_for(std::chrono::duration<double>(restBetween(random)));
    watch.Arm();
    const auto pressed = Clock::now();
    sound->KeyDown(frequency);
    const auto releaseAt =
        pressed + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(holdFor(random)));
    const HeldUnderflows held = HoldWatchingUnderflows(engine, pressed, releaseAt);
    const int heldUnderflows = held.count;
    const double firstUnderflow = held.firstMs;
    const auto released = Clock::now();
    sound->KeyUp();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double played = std::numeric_limits<double>::quiet_NaN();
    if (engine != nullptr) {
      const platform::AudioEngine::Stats stats = engine->GetStats();
      if (heldUnderflows > 0) ++pressesBroken;
      written.push_back(1000 * Seconds(stats.keyStartWrittenAt - pressed));
      const platform::AudioEngine::ClockReading reading = engine->LastClockReading();
      const platform::AudioSeconds start(static_cast<double>(stats.keyStartSample) /
                                         platform::kAudioSampleRate);
      if (reading.heard >= start) {
        played = 1000 * (Seconds(reading.at - pressed) - (reading.heard - start).Count());
        playTime.push_back(played);
      }
    }
    if (!watch.Heard()) {
      std::printf("press %d: tone not heard at the monitor\n", i);
      continue;
    }
    down.push_back(1000 * Seconds(watch.HeardAt() - pressed));
    up.push_back(1000 * Seconds(watch.LastLoudAt() - released));
    heardLonger.push_back(1000 *
                          (Seconds(watch.LastLoudAt() - watch.HeardAt()) - Seconds(released - pressed)));
    if (!std::isnan(played)) monitorLessPlay.push_back(down.back() - played);
    if (verbose) {
      std::printf(
          "press %d: written %.2f play %.2f monitor %.2f ms, held %.0f ms, up->end %.2f ms, underflows while "
          "held "
          "%d (first at %.1f ms)\n",
          i, written.empty() ? 0.0 : written.back(), played, down.back(), 1000 * Seconds(released - pressed),
          up.back(), heldUnderflows, firstUnderflow);
    }
  }
  const double cpu = CpuSeconds() - cpuBefore;
  if (down.empty()) return 1;
  const auto report = [&](const char* what, const std::vector<double>& values) {
    if (values.empty()) return;
    std::printf("%s, %zu presses: min %.2f ms, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", what, values.size(),
                Percentile(values, 0), Percentile(values, 0.5), Percentile(values, 0.99),
                Percentile(values, 1));
  };
  report("key down -> first loud sample at the monitor", down);
  report("key up -> last loud sample at the monitor", up);
  report("tone at the monitor less the time held", heardLonger);
  report("key down -> the tone's first samples written", written);
  report("key down -> server's play time of the first sample (clock reading)", playTime);
  report("monitor - play time, same press", monitorLessPlay);
  if (engine != nullptr) {
    const platform::AudioEngine::Stats stats = engine->GetStats();
    std::printf(
        "device underflows: %d (each release's end may count one: %d presses); presses with one while "
        "held (from 3 ms after the press): %d; the writer's latest wake-up: %.2f ms\n",
        stats.deviceUnderflows, trials, pressesBroken, 1000 * stats.longestWriterCycleSeconds);
  }
  std::printf("CPU: %.3f s\n", cpu);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const Options options = ParseOptions(argc, argv);
  if (command == "send") return Send(options);
  if (command == "render") return Render(options);
  if (command == "idle") return Idle(options);
  if (command == "latency") return Latency(options);
  if (command == "watch") return Watch(options);
  if (command == "sidetone") return SidetoneLatency(options);
  std::fprintf(stderr, "usage: audio_driver send|render|idle|latency|sidetone|watch [--option value]...\n");
  return 2;
}
