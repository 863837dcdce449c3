// The decoder's character error rates per condition, for bench/README.md:
// random texts of 200 symbols at each speed, as key timings (clean and with
// Gaussian jitter) and as the trainer's own render (700 Hz, 8 kHz, its
// raised-cosine edges), clean, keyed by a hand of 15 % jitter, and under the
// band's own noise at each SNR asked for (the keyed-down tone's power over
// the noise's in 500 Hz, as render --snr gives it). The speeds are the
// trainer's (its calibrated timing, 9-unit word gaps) and PARIS's. Beside
// them, the dah/dit ratio the clean render is read with, and at the first
// SNR how often the detector's on/off decision is wrong per dit-long slot,
// against what an ideal noncoherent detector would get. Every text, fist
// and noise from fixed seeds, so a run repeats exactly.
//
//   decoder_bench [SNR_DB...]    (default: 0 and 3)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "air/air.h"
#include "cli/morse_job.h"
#include "decoding/decode_report.h"
#include "decoding/tone_decoder.h"
#include "support/keyed_text.h"

namespace {

using testing_support::Jitter;
using testing_support::KeyedPart;

constexpr int kRate = 8000;
constexpr int kPitchHz = 700;

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

struct Speed {
  int wpm;
  bool paris;
};

cli::MorseSetup SetupAt(Speed speed, std::optional<double> jitter = {}) {
  cli::MorseOptions options;
  options.wpm = speed.wpm;
  options.toneHz = kPitchHz;
  options.paris = speed.paris;
  options.jitter = jitter;
  cli::MorseSetup setup = cli::SetupFor(options, "/nonexistent-morse-folder");
  setup.keying.seed = static_cast<std::uint64_t>(speed.wpm);
  return setup;
}

std::vector<float> Render(const std::string& text, const cli::MorseSetup& setup,
                          std::optional<double> snrDb = {}) {
  std::unique_ptr<platform::AirEffect> band;
  if (snrDb) {
    cli::MorseOptions options;
    options.snrDb = snrDb;
    band =
        air::MakeAir(cli::ConditionsFor(options, setup, 100 + static_cast<std::uint64_t>(setup.wpm), kRate));
  }
  std::vector<float> samples;
  cli::RenderMorse(
      Tables(), text, setup, kRate, cli::LeadInSamples(0.5, kRate),
      [&](std::span<const float> piece) {
        samples.insert(samples.end(), piece.begin(), piece.end());
        return true;
      },
      {}, band.get());
  return samples;
}

decoding::DecodeReport Report(const std::string& text, const decoding::Decoder& decoder) {
  return decoding::ReportOn({decoder.Text(), decoder.Parts()}, text);
}

double Events(const std::string& text, double ditMs, double jitter, std::uint64_t seed) {
  Jitter hand(seed);
  const std::vector<KeyedPart> parts =
      testing_support::KeyText(Tables(), text, {.ditMs = ditMs, .jitterDits = jitter}, hand);
  decoding::Decoder decoder(Tables());
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].mark) {
      decoder.Mark(decoding::Milliseconds(parts[i].ms));
    } else {
      decoder.Space(decoding::Milliseconds(parts[i].ms));
    }
  }
  decoder.Finish();
  return Report(text, decoder).expected->errorRate;
}

decoding::DecodeReport Audio(const std::string& text, const std::vector<float>& samples,
                             std::vector<decoding::TimedPart>* parts = nullptr) {
  decoding::Decoder decoder(Tables());
  decoding::DecodeSamples(samples, kRate, decoder);
  if (parts != nullptr) *parts = decoder.Parts();
  return Report(text, decoder);
}

// The detector's decisions one dit at a time: the keyed timeline sampled
// in the middle of every dit-long slot, against what the decoder heard
// there (its marks and spaces laid end to end from its first mark, which
// the render keys right after the lead-in). The share that differ is the
// detector's error per on/off decision.
double SlotErrors(const std::string& text, const cli::MorseSetup& setup,
                  const std::vector<decoding::TimedPart>& heard) {
  std::vector<std::pair<double, bool>> keyed;  // (end ms, tone) from the first tone
  double at = 0;
  cli::KeyedText elements(Tables(), text, setup.timing, setup.keying);
  for (const std::vector<morse::Element>* piece = &elements.Next(); !piece->empty();
       piece = &elements.Next()) {
    for (const morse::Element& e : *piece) {
      at += e.ticks.Count() / platform::kTicksPerSecond * 1000;
      keyed.emplace_back(at, e.IsTone());
    }
  }
  std::vector<std::pair<double, bool>> decided;
  at = 0;
  for (const decoding::TimedPart& part : heard) {
    at += part.ms;
    decided.emplace_back(at, part.IsMark());
  }
  const double dit = setup.timing.dit.Count() / platform::kTicksPerSecond * 1000;
  // A burst of noise heard before the first tone would shift the whole
  // timeline: it is laid where it agrees best, within a second and a half.
  int slots = 0;
  int wrong = std::numeric_limits<int>::max();
  for (double shift = -1500; shift <= 1500; shift += 1) {
    std::size_t k = 0;
    std::size_t d = 0;
    int count = 0;
    int errors = 0;
    for (double t = dit / 2; !keyed.empty() && t < keyed.back().first; t += dit) {
      while (keyed[k].first <= t) ++k;
      while (d < decided.size() && decided[d].first + shift <= t) ++d;
      const bool heardTone = d < decided.size() && t >= shift && decided[d].second;
      ++count;
      if (heardTone != keyed[k].second) ++errors;
    }
    if (errors < wrong) {
      wrong = errors;
      slots = count;
    }
  }
  return slots > 0 ? static_cast<double>(wrong) / slots : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> snrs;
  for (int i = 1; i < argc; ++i) snrs.push_back(std::atof(argv[i]));
  if (snrs.empty()) snrs = {0, 3};
  std::printf("%-11s %-7s %-7s %-7s %-7s %-7s", "wpm", "dit ms", "events", "jitter", "audio", "a.jit.");
  for (const double snr : snrs) std::printf(" %+.0fdB   ", snr);
  std::printf(" ratio slots   ideal\n");
  for (const Speed speed : {Speed{5, false}, Speed{12, false}, Speed{20, false}, Speed{30, false},
                            Speed{40, false}, Speed{5, true}, Speed{15, true}, Speed{20, true},
                            Speed{25, true}, Speed{30, true}, Speed{40, true}}) {
    const auto seed = static_cast<std::uint64_t>(speed.wpm) + (speed.paris ? 1000 : 0);
    const std::string text = testing_support::RandomText(1000 + seed, 200);
    const cli::MorseSetup setup = SetupAt(speed);
    const double ditMs = setup.timing.dit.Count() / platform::kTicksPerSecond * 1000;
    const decoding::DecodeReport clean = Audio(text, Render(text, setup));
    std::printf("%2d %-8s %-7.1f %-7.3f %-7.3f %-7.3f %-7.3f", speed.wpm, speed.paris ? "PARIS" : "trainer",
                ditMs, Events(text, ditMs, 0, seed), Events(text, ditMs, 0.15, 2000 + seed),
                clean.expected->errorRate,
                Audio(text, Render(text, SetupAt(speed, 0.15))).expected->errorRate);
    double slots = 0;
    for (const double snr : snrs) {
      std::vector<decoding::TimedPart> heard;
      std::printf(" %-8.3f", Audio(text, Render(text, setup, snr), &heard).expected->errorRate);
      if (snr == snrs.front()) slots = SlotErrors(text, setup, heard);
    }
    // An ideal detector that knows where the slots are, its energy over one
    // dit against a threshold, errs about e^(-E/4N0) / 2 of the time.
    const double energyOverNoise = std::pow(10, snrs.front() / 10) * 500 * ditMs / 1000;
    std::printf(" %.3f %-7.4f %-7.4f\n", clean.overall.dahDitRatio.value_or(0), slots,
                std::exp(-energyOverNoise / 4) / 2);
    std::fflush(stdout);
  }
  // The trainer's 20 wpm, then its 30 from the middle on.
  const std::string first = testing_support::RandomText(21, 100);
  const std::string second = testing_support::RandomText(22, 100);
  std::vector<float> samples = Render(first + " ", SetupAt({20, false}));
  const std::vector<float> faster = Render(second, SetupAt({30, false}));
  samples.insert(samples.end(), faster.begin(), faster.end());
  std::printf("trainer's 20 then 30 wpm: audio %.3f\n",
              Audio(first + " " + second, samples).expected->errorRate);
  return 0;
}
