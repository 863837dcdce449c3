// Measures a recording of the audio driver's output against the requests it
// made: finds every tone's half-amplitude points, undoes the known envelope
// edge, aligns the first tone start with the first request, and reports the
// error of every edge and of every tone and silence length, per class.
//
//   audio_analyse RECORDING.raw EVENTS.txt [--tolerance SAMPLES]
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: audio_analyse RECORDING.raw EVENTS.txt [--tolerance SAMPLES]\n");
    return 2;
  }
  const double tolerance = argc >= 5 ? std::atof(argv[4]) : 2.0;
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
  if (measured.size() != nominal.size() || nominal.empty()) {
    std::printf("FAIL: the number of tones differs (a dropout splits a tone, a lost tone is missing)\n");
    return 1;
  }

  // The half-amplitude points lie (edge - 1) / 2 after the start and
  // (edge + 1) / 2 before the end of a tone's samples.
  std::vector<double> starts(measured.size());
  std::vector<double> ends(measured.size());
  for (std::size_t k = 0; k < measured.size(); ++k) {
    const auto length = std::llround(nominal[k].end) - std::llround(nominal[k].start);
    const auto edge = static_cast<double>(platform::SampleTimeline::EdgeSamples(length));
    starts[k] = measured[k].on - (edge - 1) / 2;
    ends[k] = measured[k].off + (edge + 1) / 2;
  }
  const double offset = starts[0] - nominal[0].start;

  std::map<std::string, Stat> lengths;
  Stat edges;
  int outside = 0;
  for (std::size_t k = 0; k < measured.size(); ++k) {
    const double startError = starts[k] - offset - nominal[k].start;
    const double endError = ends[k] - offset - nominal[k].end;
    for (double error : {startError, endError}) {
      edges.Add(error);
      if (std::fabs(error) > tolerance) ++outside;
    }
    lengths[ToneClass(nominal[k].ticks, list.ditTicks)].Add(endError - startError);
    if (k + 1 < measured.size()) {
      const double gap = (starts[k + 1] - ends[k]) - nominal[k].gapAfter;
      lengths[GapClass(nominal[k].gapTicks, list.ditTicks)].Add(gap);
    }
  }
  std::printf("%-22s %7s %12s %12s   (samples; 1 sample = %.4f ms)\n", "length of", "count", "mean error",
              "max error", 1000.0 / kRate);
  for (const auto& [name, stat] : lengths) {
    std::printf("%-22s %7d %12.3f %12.3f\n", name.c_str(), stat.count, stat.sum / stat.count, stat.worst);
  }
  const double lastEnd = ends.back() - offset - nominal.back().end;
  std::printf(
      "edge positions: %d edges, mean error %.3f, max error %.3f samples; "
      "drift at the last edge %.3f samples over %.1f s\n",
      edges.count, edges.sum / edges.count, edges.worst, lastEnd, nominal.back().end / kRate);
  if (outside > 0) {
    std::printf("FAIL: %d edges more than %.1f samples from their place\n", outside, tolerance);
    return 1;
  }
  std::printf("PASS: every edge within %.1f samples\n", tolerance);
  return 0;
}
