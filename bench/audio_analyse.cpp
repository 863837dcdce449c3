// Measures a recording of the audio driver's output against the requests it
// made: finds every tone's half-amplitude points, undoes the known envelope
// edge, aligns the first tone start with the first request, and reports the
// error of every edge and of every tone and silence length, per class.
//
//   audio_analyse RECORDING.raw EVENTS.txt [--tolerance SAMPLES] [--trace TRACE.txt]
//                 [--early-limit MS]
//
// With the trace of a recording the audio driver made itself, a tone that
// meets a stretch the recorder lost is reported and left out rather than
// failed, and every screen step is compared with the end of its tone as
// recorded, on steady_clock; --early-limit fails a step that came more than
// MS before its tone's recorded end (the audio clock ran ahead of the sound).
//
// The recording is 48 kHz mono s16le. The envelope is the magnitude of a
// quadrature demodulation at the tone's frequency over a window of whole
// periods (or the nearest whole number of samples): a symmetric average that
// leaves the midpoint of a raised-cosine edge where it is.
// Exit status: 0 when every edge is within the tolerance, 1 otherwise.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "audio_events.h"
#include "platform/audio_timeline.h"
#include "platform/sound.h"

namespace {

constexpr int kRate = platform::kAudioSampleRate;

std::vector<std::int16_t> ReadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

// env[n] is the amplitude over samples [n, n + window); its centre is
// n + (window - 1) / 2.
std::vector<float> Envelope(const std::vector<std::int16_t>& x, double frequencyHz, int& window) {
  const double period = kRate / frequencyHz;
  window = static_cast<int>(std::lround(period * std::max(1.0, std::round(64 / period))));
  const double w = 2 * std::numbers::pi * frequencyHz / kRate;
  std::vector<float> env(x.size(), 0.0f);
  if (x.size() < static_cast<std::size_t>(window)) return env;
  double i = 0;
  double q = 0;
  auto term = [&](std::size_t n, double sign) {
    const double phase = std::fmod(w * static_cast<double>(n), 2 * std::numbers::pi);
    i += sign * x[n] * std::cos(phase);
    q += sign * x[n] * std::sin(phase);
  };
  for (std::size_t n = 0; n < static_cast<std::size_t>(window); ++n) term(n, 1);
  for (std::size_t n = 0;; ++n) {
    env[n] = static_cast<float>(2 * std::hypot(i, q) / window);
    if (n + window >= x.size()) break;
    term(n, -1);
    term(n + window, 1);
  }
  return env;
}

// A finer amplitude at sample t: the same demodulation under a Hann window
// two periods wide each side, which suppresses the ripple at twice the tone
// frequency that a plain average leaves on a sloping edge.
double FineAmplitude(const std::vector<std::int16_t>& x, double frequencyHz, std::int64_t t) {
  const double w = 2 * std::numbers::pi * frequencyHz / kRate;
  const auto half = static_cast<std::int64_t>(std::lround(2 * kRate / frequencyHz));
  double i = 0;
  double q = 0;
  double weights = 0;
  for (std::int64_t k = -half; k <= half; ++k) {
    const std::int64_t n = std::clamp<std::int64_t>(t + k, 0, static_cast<std::int64_t>(x.size()) - 1);
    const double weight =
        0.5 * (1 + std::cos(std::numbers::pi * static_cast<double>(k) / static_cast<double>(half + 1)));
    const double phase = std::fmod(w * static_cast<double>(n), 2 * std::numbers::pi);
    i += weight * x[static_cast<std::size_t>(n)] * std::cos(phase);
    q += weight * x[static_cast<std::size_t>(n)] * std::sin(phase);
    weights += weight;
  }
  return 2 * std::hypot(i, q) / weights;
}

// Moves a rough crossing of `level` to where the fine amplitude crosses it.
double RefineCrossing(const std::vector<std::int16_t>& x, double frequencyHz, double rough, double level) {
  const auto centre = static_cast<std::int64_t>(std::floor(rough));
  double before = FineAmplitude(x, frequencyHz, centre - 24);
  for (std::int64_t t = centre - 23; t <= centre + 24; ++t) {
    const double now = FineAmplitude(x, frequencyHz, t);
    if ((before < level) != (now < level)) {
      return static_cast<double>(t - 1) + (level - before) / (now - before);
    }
    before = now;
  }
  return rough;
}

struct Measured {
  double on;  // half-amplitude crossings, in samples
  double off;
};

std::vector<Measured> FindTones(const std::vector<std::int16_t>& x, double frequencyHz,
                                const std::vector<float>& env, int window) {
  const float full = *std::max_element(env.begin(), env.end());
  const float half = full / 2;
  const double centre = (window - 1) / 2.0;
  std::vector<Measured> tones;
  bool on = false;
  double onAt = 0;
  for (std::size_t n = 1; n < env.size(); ++n) {
    const bool loud = env[n] >= half;
    if (loud == on) continue;
    const double frac = (half - env[n - 1]) / (env[n] - env[n - 1]);
    const double at = RefineCrossing(x, frequencyHz, static_cast<double>(n - 1) + frac + centre, half);
    if (loud) {
      onAt = at;
    } else {
      tones.push_back({onAt, at});
    }
    on = loud;
  }
  return tones;
}

struct Nominal {
  double start;  // exact sample positions of the requests
  double end;
  double gapAfter;  // silence until the next tone
  double ticks;
  double gapTicks;
};

std::vector<Nominal> NominalTones(const audio_bench::EventList& list) {
  const long double samplesPerTick = kRate / static_cast<long double>(platform::kTicksPerSecond);
  std::vector<Nominal> tones;
  long double at = 0;
  for (const audio_bench::Event& e : list.events) {
    const long double next = at + e.ticks;
    if (e.tone) {
      tones.push_back({static_cast<double>(at * samplesPerTick), static_cast<double>(next * samplesPerTick),
                       0, e.ticks, 0});
    } else if (!tones.empty()) {
      tones.back().gapTicks += e.ticks;
    }
    at = next;
  }
  for (std::size_t k = 0; k + 1 < tones.size(); ++k) tones[k].gapAfter = tones[k + 1].start - tones[k].end;
  return tones;
}

struct Stat {
  int count = 0;
  double sum = 0;
  double worst = 0;
  void Add(double error) {
    ++count;
    sum += error;
    if (std::fabs(error) > std::fabs(worst)) worst = error;
  }
};

std::string ToneClass(double ticks, double dit) {
  const long dits = std::lround(ticks / dit);
  return dits == 1 ? "dit" : dits == 3 ? "dah" : "tone of " + std::to_string(dits) + " dits";
}

std::string GapClass(double ticks, double dit) {
  const long dits = std::lround(ticks / dit);
  switch (dits) {
    case 1: return "element gap";
    case 3: return "character gap";
    case 7: return "word gap";
    default: return "gap of " + std::to_string(dits) + " dits";
  }
}

struct Matched {
  std::size_t tone;  // index into the nominal tones
  bool excused;      // it meets a recorder hole: reported, not checked
  double start;      // the tone's first and past-last sample as recorded
  double end;
};

bool MeetsHole(const audio_bench::Trace& trace, double from, double to) {
  return std::any_of(trace.holes.begin(), trace.holes.end(), [&](const audio_bench::Hole& h) {
    const auto first = static_cast<double>(h.start);
    const auto past = static_cast<double>(h.start + h.samples);
    return first < to && past > from;
  });
}

// Pairs the tones found with the tones requested, in order. A requested
// tone that meets a recorder hole takes whatever pieces of it were found
// (none, when the hole swallowed it). Returns false when the rest do not
// pair off one to one.
bool MatchTones(const std::vector<Nominal>& nominal, const std::vector<Measured>& measured,
                const audio_bench::Trace& trace, std::vector<Matched>& matched) {
  constexpr double kMargin = 96;  // samples: an envelope window and an edge
  const auto corrected = [&](std::size_t k, const Measured& m) {
    // The half-amplitude points lie (edge - 1) / 2 after the start and
    // (edge + 1) / 2 before the end of a tone's samples.
    const auto length = std::llround(nominal[k].end) - std::llround(nominal[k].start);
    const auto edge = static_cast<double>(platform::SampleTimeline::EdgeSamples(length));
    return Matched{k, false, m.on - (edge - 1) / 2, m.off + (edge + 1) / 2};
  };
  std::size_t j = 0;
  double offset = 0;  // follows the last checked tone, so a shift does not misplace a hole
  for (std::size_t k = 0; k < nominal.size(); ++k) {
    const double from = nominal[k].start + offset - kMargin;
    const double to = nominal[k].end + offset + kMargin;
    if (k > 0 && MeetsHole(trace, from, to)) {
      Matched m{k, true, 0, 0};
      if (j < measured.size() && measured[j].on < to) m = corrected(k, measured[j]);
      m.excused = true;
      while (j < measured.size() && measured[j].on < to) m.end = corrected(k, measured[j++]).end;
      matched.push_back(m);
      continue;
    }
    if (j >= measured.size()) return false;
    matched.push_back(corrected(k, measured[j++]));
    offset = matched.back().start - nominal[k].start;
  }
  return j == measured.size();
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(std::llround(p * static_cast<double>(values.size() - 1)))];
}

// Each step is when the wait for its tone's end returned; the tone's end as
// recorded is put on steady_clock through the recorder's clock origin. The
// engine's own idea of when that end was played shows how much of a step's
// distance is the clock's and how much the waiting thread's.
// Returns the earliest screen step against its tone's recorded end (ms;
// none: +infinity).
double ReportSteps(const std::vector<Matched>& matched, const audio_bench::Trace& trace) {
  const auto report = [&](const char* what, const std::vector<double>& times) {
    if (times.empty()) return std::numeric_limits<double>::infinity();
    std::vector<double> after;
    int outside = 0;
    for (const Matched& m : matched) {
      if (m.excused || m.tone >= times.size()) continue;
      after.push_back(1000 * (times[m.tone] - (trace.originSeconds + m.end / kRate)));
      if (std::fabs(after.back()) > 10) ++outside;
    }
    std::printf("%s: min %.2f, p50 %.2f, p99 %.2f, max %.2f ms over %zu tones; %d more than 10 ms off\n",
                what, Percentile(after, 0), Percentile(after, 0.5), Percentile(after, 0.99),
                Percentile(after, 1), after.size(), outside);
    return after.empty() ? std::numeric_limits<double>::infinity() : Percentile(after, 0);
  };
  const double earliest = report("screen step after its tone's recorded end", trace.stepSeconds);
  report("engine's play time of a tone's end after its recorded end", trace.clockEndSeconds);
  return earliest;
}

bool ParseOptions(int argc, char** argv, double& tolerance, double& earlyLimitMs, audio_bench::Trace& trace) {
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--tolerance") {
      tolerance = std::atof(argv[i + 1]);
    } else if (option == "--early-limit") {
      earlyLimitMs = std::atof(argv[i + 1]);
    } else if (option == "--trace") {
      if (!audio_bench::ReadTrace(argv[i + 1], trace)) {
        std::fprintf(stderr, "audio_analyse: cannot read the trace in %s\n", argv[i + 1]);
        return false;
      }
    } else {
      std::fprintf(stderr, "audio_analyse: unknown option %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr,
                 "usage: audio_analyse RECORDING.raw EVENTS.txt [--tolerance SAMPLES] [--trace TRACE.txt]\n");
    return 2;
  }
  double tolerance = 2.0;
  double earlyLimitMs = std::numeric_limits<double>::infinity();
  audio_bench::Trace trace;
  if (!ParseOptions(argc, argv, tolerance, earlyLimitMs, trace)) return 2;
  audio_bench::EventList list;
  if (!audio_bench::ReadEvents(argv[2], list)) {
    std::fprintf(stderr, "audio_analyse: cannot read the events in %s\n", argv[2]);
    return 2;
  }
  const std::vector<Nominal> nominal = NominalTones(list);
  double frequency = 0;
  for (const auto& e : list.events) {
    if (e.tone) frequency = e.frequencyHz;
  }
  const std::vector<std::int16_t> recording = ReadRecording(argv[1]);
  int window = 0;
  const std::vector<float> env = Envelope(recording, frequency, window);
  const std::vector<Measured> measured = FindTones(recording, frequency, env, window);
  std::printf("recording %.2f s, %zu tones expected, %zu found, envelope window %d samples\n",
              static_cast<double>(recording.size()) / kRate, nominal.size(), measured.size(), window);
  if (!trace.holes.empty()) {
    std::int64_t lost = 0;
    for (const auto& h : trace.holes) lost += h.samples;
    std::printf("recorder overruns: %zu, samples lost: %lld (filled with silence)\n", trace.holes.size(),
                static_cast<long long>(lost));
  }
  std::vector<Matched> matched;
  if (nominal.empty() || measured.empty() || !MatchTones(nominal, measured, trace, matched)) {
    std::printf("FAIL: the number of tones differs (a dropout splits a tone, a lost tone is missing)\n");
    return 1;
  }
  const double offset = matched[0].start - nominal[0].start;

  std::map<std::string, Stat> lengths;
  Stat edges;
  int outside = 0;
  int excused = 0;
  for (std::size_t k = 0; k < matched.size(); ++k) {
    const Matched& m = matched[k];
    if (m.excused) {
      ++excused;
      continue;
    }
    const double startError = m.start - offset - nominal[k].start;
    const double endError = m.end - offset - nominal[k].end;
    for (double error : {startError, endError}) {
      edges.Add(error);
      if (std::fabs(error) > tolerance) ++outside;
    }
    lengths[ToneClass(nominal[k].ticks, list.ditTicks)].Add(endError - startError);
    if (k + 1 < matched.size() && !matched[k + 1].excused) {
      const double gap = (matched[k + 1].start - m.end) - nominal[k].gapAfter;
      lengths[GapClass(nominal[k].gapTicks, list.ditTicks)].Add(gap);
    }
  }
  if (excused > 0) {
    std::printf("excused: %d tones meet a stretch the recorder lost (not checked)\n", excused);
  }
  std::printf("%-22s %7s %12s %12s   (samples; 1 sample = %.4f ms)\n", "length of", "count", "mean error",
              "max error", 1000.0 / kRate);
  for (const auto& [name, stat] : lengths) {
    std::printf("%-22s %7d %12.3f %12.3f\n", name.c_str(), stat.count, stat.sum / stat.count, stat.worst);
  }
  std::size_t last = matched.size() - 1;
  while (last > 0 && matched[last].excused) --last;
  const double lastEnd = matched[last].end - offset - nominal[last].end;
  std::printf(
      "edge positions: %d edges, mean error %.3f, max error %.3f samples; "
      "drift at the last edge %.3f samples over %.1f s\n",
      edges.count, edges.sum / edges.count, edges.worst, lastEnd, nominal[last].end / kRate);
  const double earliestStep = ReportSteps(matched, trace);
  if (earliestStep < -earlyLimitMs) {
    std::printf("FAIL: a screen step came %.2f ms before its tone had been played\n", -earliestStep);
    return 1;
  }
  if (outside > 0) {
    std::printf("FAIL: %d edges more than %.1f samples from their place\n", outside, tolerance);
    return 1;
  }
  std::printf("PASS: every edge within %.1f samples\n", tolerance);
  return 0;
}
