#include "decoding/sequence_decider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <utility>

#include "decoding/decode_report.h"
#include "decoding/tone_decoder.h"
#include "support/keyed_text.h"

namespace decoding {
namespace {

using testing_support::Fist;
using testing_support::Jitter;
using testing_support::KeyedPart;
using testing_support::KeyText;
using testing_support::RandomText;

using Complex = std::complex<double>;

constexpr double kDitMs = 60;
constexpr double kSlotMs = kDitMs / kSlotsPerDit;

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

// The slot sums of keyed parts: each mark the tone at a phase of its own,
// every slot complex Gaussian noise of power 1, and the tone's amplitude so
// that a dit holds `energy` times the noise's density. A second of space
// before, and `after` dits of it after.
std::vector<Complex> Slots(const std::vector<KeyedPart>& parts, double energy, std::uint64_t seed,
                           double after = 30) {
  const double amplitude = std::sqrt(energy / kSlotsPerDit);
  Jitter random(seed);
  std::vector<Complex> slots;
  const auto add = [&](double ms, bool mark) {
    const double phase = 2 * std::numbers::pi * random.Uniform();
    for (int k = 0; k < static_cast<int>(std::round(ms / kSlotMs)); ++k) {
      const Complex noise(random.Normal() / std::numbers::sqrt2, random.Normal() / std::numbers::sqrt2);
      slots.push_back((mark ? std::polar(amplitude, phase) : Complex(0, 0)) + noise);
    }
  };
  add(1000, false);
  for (const KeyedPart& part : parts) add(part.ms, part.mark);
  add(after * kDitMs, false);
  return slots;
}

// What the decider makes of the slots, the decoder finished or not; it
// starts 10 % off the dit, as the front end's first guess may be.
std::string Read(const std::vector<Complex>& slots, double energy, bool finish = true) {
  Decoder decoder(Tables());
  SequenceDecider decider(Tables(), kSlotMs, kDitMs * 1.1, 0, {std::sqrt(energy / kSlotsPerDit), 1}, decoder);
  for (const Complex slot : slots) decider.Feed(slot);
  if (finish) {
    decider.Finish();
    decoder.Finish();
  }
  return decoder.Text();
}

double ErrorRate(const std::string& sent, const std::string& read) {
  return ReportOn({read, {}}, sent).expected->errorRate;
}

struct NoisyCase {
  double energy;  // a dit's energy over the noise's density
  double jitter;  // the fist's, in dits
  double most;    // character errors at most
};

// At 20 and 14 an ideal decision of each dit-long slot alone, which knows
// where the slots are, errs on one slot in 300 and one in 66 (e^(-E/4N0)/2),
// some 4 % and 17 % of characters; deciding whole characters does better.
TEST(SequenceDecider, ReadsTextThroughHeavyNoise) {
  for (const NoisyCase& c :
       {NoisyCase{1e4, 0.15, 0}, NoisyCase{20, 0, 0.05}, NoisyCase{20, 0.15, 0.08}, NoisyCase{14, 0, 0.10}}) {
    const std::string text = RandomText(7, 80);
    Jitter hand(11);
    const std::vector<KeyedPart> parts =
        KeyText(Tables(), text, {.ditMs = kDitMs, .jitterDits = c.jitter}, hand);
    const std::string read = Read(Slots(parts, c.energy, 3), c.energy);
    EXPECT_LE(ErrorRate(text, read), c.most) << c.energy << " / " << c.jitter << ": " << read;
  }
}

TEST(SequenceDecider, ReadsNothingInNoiseAlone) {
  const std::string read = Read(Slots({}, 20, 5, 1000), 20);
  EXPECT_EQ(read, "");
}

// Live: the text is all there a lag after the sound, with no end given.
TEST(SequenceDecider, DecidesWithinItsLagWithoutAnEnd) {
  const std::string text = "PARIS 73";
  Jitter hand(1);
  const std::vector<KeyedPart> parts = KeyText(Tables(), text, {.ditMs = kDitMs}, hand);
  EXPECT_EQ(Read(Slots(parts, 1e4, 2, kLagDits + 8), 1e4, false).substr(0, text.size()), text);
}

// A fist's slip, a pattern no character has, still reads where the tone is
// clear, as the unknown symbol, and the characters after it read too.
TEST(SequenceDecider, ReadsAPatternNoCharacterHasAsUnknown) {
  const std::vector<KeyedPart> slip = {{true, 3 * kDitMs}, {false, kDitMs},    {true, 3 * kDitMs},
                                       {false, kDitMs},    {true, 3 * kDitMs}, {false, kDitMs},
                                       {true, 3 * kDitMs}, {false, kDitMs},    {true, 3 * kDitMs},
                                       {false, kDitMs},    {true, 3 * kDitMs}, {false, 7 * kDitMs}};
  Jitter hand(1);
  std::vector<KeyedPart> parts = slip;
  for (const KeyedPart& part : KeyText(Tables(), "TEST", {.ditMs = kDitMs}, hand)) parts.push_back(part);
  EXPECT_EQ(Read(Slots(parts, 1e4, 4), 1e4), std::string(1, kUnknownSymbol) + " TEST");
}

// Through the audio front end, a tone 14 dB over the noise at its detector
// (so decided as a sequence): every mark the decoder takes is told with its
// place as keyed (within two slots, a third of a dit: the noise moves the
// edges), in order, never before what was said to be settled.
TEST(SequenceDecider, TellsTheAudioFrontEndsListenerEachMarkWhereItLay) {
  constexpr int kRate = 8000;
  constexpr double kEdgeMs = 4;
  Jitter hand(1);
  const std::string text = "PARIS PARIS PARIS PARIS";
  std::vector<std::pair<double, double>> keyed;
  double ms = 500;
  for (const KeyedPart& part : KeyText(Tables(), text, {.ditMs = kDitMs}, hand)) {
    if (part.mark) keyed.emplace_back(ms, ms + part.ms);
    ms += part.ms;
  }
  // A dit's energy 30 times the noise's density: white noise of sd 1 at
  // 8 kHz under a tone of amplitude 0.5.
  std::vector<float> samples(static_cast<std::size_t>((ms + 1000) * kRate / 1000));
  Jitter noise(9);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) * 1000 / kRate;
    double shape = 0;
    for (const auto& [from, to] : keyed) {
      if (t < from || t >= to) continue;
      const double edge = std::min({1.0, (t - from) / kEdgeMs, (to - t) / kEdgeMs});
      shape = 0.5 - 0.5 * std::cos(std::numbers::pi * edge);
    }
    samples[i] =
        static_cast<float>(0.5 * shape * std::sin(2 * std::numbers::pi * 700 * t / 1000) + noise.Normal());
  }
  Decoder decoder(Tables());
  ToneDecoder tones(kRate, decoder);
  std::vector<std::pair<double, double>> told;
  double settled = 0;
  tones.OnMark([&](double from, double to) {
    EXPECT_GE(from, settled - 1e-6) << "mark " << told.size() << " told from before what was settled";
    told.emplace_back(from, to);
  });
  const std::span<const float> all(samples);
  for (std::size_t at = 0; at < all.size(); at += 160) {
    tones.Feed(all.subspan(at, std::min<std::size_t>(160, all.size() - at)));
    EXPECT_GE(tones.SettledMs(), settled);
    settled = tones.SettledMs();
  }
  tones.Finish();
  ASSERT_LT(tones.SignalToNoiseDb().value_or(99), 20);
  EXPECT_EQ(decoder.Text(), text);
  ASSERT_EQ(told.size(), keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    EXPECT_NEAR(told[i].first, keyed[i].first, 2 * kSlotMs) << i;
    EXPECT_NEAR(told[i].second, keyed[i].second, 2 * kSlotMs) << i;
  }
}

}  // namespace
}  // namespace decoding
