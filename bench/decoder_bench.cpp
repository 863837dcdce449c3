// The decoder's character error rates per condition, for bench/README.md:
// random texts of 200 symbols keyed at each speed (PARIS), as key timings
// with Gaussian jitter and as a tone shaped like the trainer's render (4 ms
// raised-cosine edges inside each tone, 700 Hz, 16 kHz), clean and in white
// noise at a given SNR in 500 Hz. Every text, jitter and noise from fixed
// seeds, so a run repeats exactly.
//
//   decoder_bench [SNR_DB...]    (default: 0 and 3)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "decoding/decode_report.h"
#include "decoding/tone_decoder.h"
#include "support/keyed_text.h"

namespace {

using testing_support::Fist;
using testing_support::Jitter;
using testing_support::KeyedPart;

constexpr int kRate = 16000;
constexpr double kPitchHz = 700;

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

std::vector<float> Tone(const std::vector<KeyedPart>& parts) {
  std::vector<float> samples(kRate / 2, 0.0f);
  double phase = 0;
  for (const KeyedPart& p : parts) {
    const auto n = static_cast<std::size_t>(std::llround(p.ms * kRate / 1000));
    const std::size_t edge = std::min<std::size_t>(kRate / 250, n / 4);
    for (std::size_t i = 0; i < n; ++i) {
      double gain = 0;
      if (p.mark) {
        const std::size_t fromEdge = std::min(i, n - 1 - i);
        gain = fromEdge < edge
                   ? 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(fromEdge) + 0.5) /
                                          static_cast<double>(edge))
                   : 1;
      }
      samples.push_back(static_cast<float>(0.5 * gain * std::sin(phase)));
      phase += 2 * std::numbers::pi * kPitchHz / kRate;
    }
  }
  return samples;
}

void AddNoise(std::vector<float>& samples, double snrDb, std::uint64_t seed) {
  const double sd = std::sqrt(0.125 / std::pow(10, snrDb / 10) / 500 * kRate / 2);
  Jitter noise(seed);
  for (float& x : samples) x += static_cast<float>(sd * noise.Normal());
}

double ErrorRate(const std::string& text, const decoding::Decoder& decoder) {
  return decoding::ReportOn({decoder.Text(), decoder.Parts()}, text).expected->errorRate;
}

double Events(const std::string& text, const std::vector<KeyedPart>& parts) {
  decoding::Decoder decoder(Tables());
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].mark) {
      decoder.Mark(decoding::Milliseconds(parts[i].ms));
    } else {
      decoder.Space(decoding::Milliseconds(parts[i].ms));
    }
  }
  decoder.Finish();
  return ErrorRate(text, decoder);
}

double Audio(const std::string& text, std::vector<float> samples, std::optional<double> snrDb,
             std::uint64_t seed) {
  if (snrDb) AddNoise(samples, *snrDb, seed);
  decoding::Decoder decoder(Tables());
  decoding::DecodeSamples(samples, kRate, decoder);
  return ErrorRate(text, decoder);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> snrs;
  for (int i = 1; i < argc; ++i) snrs.push_back(std::atof(argv[i]));
  if (snrs.empty()) snrs = {0, 3};
  std::printf("%-5s %-8s %-8s %-8s", "wpm", "events", "jitter", "audio");
  for (const double snr : snrs) std::printf(" %+.0fdB    ", snr);
  std::printf("\n");
  for (const double wpm : {5.0, 12.0, 15.0, 20.0, 25.0, 30.0, 40.0, 60.0}) {
    const auto seed = static_cast<std::uint64_t>(wpm);
    const std::string text = testing_support::RandomText(1000 + seed, 200);
    Jitter steady(1);
    Jitter shaky(2000 + seed);
    const std::vector<KeyedPart> clean = KeyText(Tables(), text, {.ditMs = 1200 / wpm}, steady);
    const std::vector<KeyedPart> jittered =
        KeyText(Tables(), text, {.ditMs = 1200 / wpm, .jitterDits = 0.15}, shaky);
    std::printf("%-5.0f %-8.3f %-8.3f %-8.3f", wpm, Events(text, clean), Events(text, jittered),
                Audio(text, Tone(clean), std::nullopt, seed));
    for (const double snr : snrs) std::printf(" %-8.3f", Audio(text, Tone(clean), snr, seed));
    std::printf("\n");
    std::fflush(stdout);
  }
  // 20 wpm, then 30 from the middle on.
  const std::string first = testing_support::RandomText(21, 100);
  const std::string second = testing_support::RandomText(22, 100);
  Jitter steady(1);
  std::vector<KeyedPart> parts = KeyText(Tables(), first, {.ditMs = 60}, steady);
  const std::vector<KeyedPart> faster = KeyText(Tables(), second, {.ditMs = 40}, steady);
  parts.insert(parts.end(), faster.begin(), faster.end());
  const std::string both = first + " " + second;
  std::printf("20 then 30 wpm: events %.3f, audio %.3f\n", Events(both, parts),
              Audio(both, Tone(parts), {}, 0));
  return 0;
}
