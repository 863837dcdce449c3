// Sends Morse through the real audio device (OpenAudio) with the sender's own
// durations, writes the list of requests for audio_analyse, and measures CPU
// use and the latency from a request to its first sample at a PulseAudio
// monitor.
//
// Every command takes --backend auto|pulse|alsa|silent (default auto); with
// a named back end --chunk-ms and --buffer-ms try other engine timings.
//   audio_driver send --wpm W [--calibration C] [--freq F] [--text T | --seconds S]
//                     [--events FILE] [--rest S (silence before the first tone)]
//                     [--ahead S (queued past the element shown, default 0.5)]
//   audio_driver render ... --out FILE.raw      the same requests rendered straight
//                                              from the timeline (the ideal recording)
//   audio_driver idle [--seconds S]            CPU of an idle open device
//   audio_driver latency --monitor SOURCE [--trials N] [--rest S] [--rest-max S] [--freq F]

#include <pulse/simple.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio_events.h"
#include "core/tables.h"
#include "platform/audio.h"
#include "platform/audio_engine.h"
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

// The sender's durations: each element then one dit of silence, two more
// after each character, a space four dits; an unknown character is one dah.
class MorseEvents {
 public:
  MorseEvents(double ditTicks, double frequencyHz) : frequencyHz_(frequencyHz) {
    core::FillTables(tables_);
    list_.ditTicks = ditTicks;
  }

  void AddText(const std::string& text) {
    for (char c : text) AddCharacter(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  double TotalTicks() const {
    double total = 0;
    for (const auto& e : list_.events) total += e.ticks;
    return total;
  }
  const audio_bench::EventList& List() const { return list_; }

 private:
  void AddCharacter(char c) {
    const double dit = list_.ditTicks;
    if (c == ' ') {
      list_.events.push_back({false, 0, 4 * dit});
    } else {
      std::string_view pattern = core::FindPattern(tables_, c);
      if (pattern.empty()) pattern = "a";
      for (char element : pattern) {
        list_.events.push_back({true, frequencyHz_, element == 'i' ? dit : 3 * dit});
        list_.events.push_back({false, 0, dit});
      }
    }
    list_.events.push_back({false, 0, 2 * dit});
  }

  core::Tables tables_;
  double frequencyHz_;
  audio_bench::EventList list_;
};

const char kSampleText[] =
    "CQ CQ DE VE3ABC VE3ABC K = THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 "
    "PARIS PARIS , . ? / + $ ( ";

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
  const double wpm = options.Number("--wpm", 20);
  const double calibration = options.Number("--calibration", 180);
  const double frequency = options.Number("--freq", 750);
  const auto timingFactor = static_cast<float>(3095.0 / calibration);
  const double ditTicks = static_cast<float>(timingFactor / static_cast<float>(wpm));
  MorseEvents morse(ditTicks, frequency);
  const double wantSeconds = options.Number("--seconds", 0);
  if (wantSeconds > 0) {
    while (morse.TotalTicks() / platform::kTicksPerSecond < wantSeconds) morse.AddText(kSampleText);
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
      timeline.Tone(e.frequencyHz, e.ticks, 0.5);
    } else {
      timeline.Pause(e.ticks);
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

  std::unique_ptr<platform::Sound> sound = OpenDevice(options);
  if (sound->IsSilent() && options.Get("--require-sound", "1") == "1") return 3;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.Number("--rest", 0)));
  const double ahead = options.Number("--ahead", 0.5);
  const double cpuBefore = CpuSeconds();
  const auto start = Clock::now();
  const std::vector<audio_bench::Event>& events = morse.List().events;
  std::vector<double> marks;
  std::vector<double> lateness;
  std::size_t queued = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    while (queued < events.size() && (queued <= i || marks.back() < marks[i] + ahead)) {
      const audio_bench::Event& e = events[queued++];
      marks.push_back(e.tone ? sound->QueueTone(e.frequencyHz, e.ticks) : sound->QueuePause(e.ticks));
    }
    if (!events[i].tone) continue;
    sound->WaitHeard(marks[i]);
    lateness.push_back(1000 * (sound->Heard() - marks[i]));
  }
  sound->WaitHeard(marks.back());
  const double wall = Seconds(Clock::now() - start);
  const double cpu = CpuSeconds() - cpuBefore;
  if (auto* engine = dynamic_cast<platform::AudioEngine*>(sound.get())) {
    engine->Flush();
    const platform::AudioEngine::Stats stats = engine->GetStats();
    std::printf("fresh starts %lld, longest writer cycle %.2f ms, device underflows %d\n",
                static_cast<long long>(stats.freshStarts), 1000 * stats.longestWriterCycleSeconds,
                stats.deviceUnderflows);
  }
  const double nominal = morse.TotalTicks() / platform::kTicksPerSecond;
  std::printf("sent %zu requests, dit %.6f ticks: nominal %.3f s, heard after %.3f s\n", events.size(),
              morse.List().ditTicks, nominal, wall);
  std::printf("screen step after its mark (audio clock): p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu\n",
              Percentile(lateness, 0.5), Percentile(lateness, 0.99), Percentile(lateness, 1),
              lateness.size());
  std::printf("CPU while sending: %.3f s = %.2f %% of one core\n", cpu, 100 * cpu / wall);
  return 0;
}

int Idle(const Options& options) {
  const double seconds = options.Number("--seconds", 10);
  std::unique_ptr<platform::Sound> sound = OpenDevice(options);
  sound->Tone(750, 1);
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
// tone's attack (about 0.6 ms into its raised-cosine edge).
class MonitorWatch {
 public:
  explicit MonitorWatch(const std::string& source) {
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 48000, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = 96;
    int error = 0;
    stream_ = pa_simple_new(nullptr, "audio_driver", PA_STREAM_RECORD, source.c_str(), "watch", &sampleSpec,
                            nullptr, &attr, &error);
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

 private:
  void Read() {
    std::int16_t piece[48];
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(stream_, piece, sizeof piece, &error) < 0) return;
      const auto now = Clock::now();
      if (!armed_ || heard_) continue;
      for (int i = 0; i < 48; ++i) {
        if (std::abs(piece[i]) > 1640) {
          heardAt_ = now - std::chrono::microseconds((48 - i) * 1000000 / 48000);
          heard_ = true;
          armed_ = false;
          break;
        }
      }
    }
  }

  pa_simple* stream_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> armed_{false};
  std::atomic<bool> heard_{false};
  Clock::time_point heardAt_;
};

// A key's tone as Type and listen queues it: one whole character (here a
// dah and its gaps). Two measures per press: in-program, from the request to
// the audio clock passing the tone's first sample; and at the monitor.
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
  std::vector<double> inProgram;
  std::vector<double> monitor;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> restBetween(restMin, restMax);
  for (int i = 0; i < trials; ++i) {
    const double rest = restBetween(random);
    std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    watch.Arm();
    const auto request = Clock::now();
    const double tone = 1.0;
    const double end = sound->QueueTone(frequency, tone);
    sound->QueuePause(0.5);
    sound->QueuePause(1);
    const double first = end - tone / platform::kTicksPerSecond + 1.0 / platform::kAudioSampleRate;
    sound->WaitHeard(first);
    inProgram.push_back(1000 * Seconds(Clock::now() - request));
    const auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (!watch.Heard() && Clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (watch.Heard()) {
      monitor.push_back(1000 * Seconds(watch.HeardAt() - request));
    } else {
      std::printf("trial %d: tone not heard at the monitor\n", i);
    }
  }
  if (inProgram.empty()) return 1;
  const auto report = [&](const char* what, const std::vector<double>& values) {
    if (values.empty()) return;
    std::printf("%s, rest %.2f-%.2f s, %zu presses: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", what, restMin,
                restMax, values.size(), Percentile(values, 0.5), Percentile(values, 0.99),
                Percentile(values, 1));
  };
  report("key -> first sample heard (audio clock)", inProgram);
  report("key -> first sample at the monitor", monitor);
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
  std::fprintf(stderr, "usage: audio_driver send|idle|latency [--option value]...\n");
  return 2;
}
