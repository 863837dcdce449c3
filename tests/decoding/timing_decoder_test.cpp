#include "decoding/timing_decoder.h"

#include <gtest/gtest.h>

#include "decoding/decode_report.h"
#include "morse/copy_check.h"
#include "support/keyed_text.h"

namespace decoding {
namespace {

using testing_support::Fist;
using testing_support::Jitter;
using testing_support::KeyedPart;
using testing_support::KeyText;
using testing_support::RandomText;

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

Decoded DecodeParts(const std::vector<KeyedPart>& parts) {
  Decoder decoder(Tables());
  // The gap after the last mark is not keyed: the key just stays up.
  const std::size_t end = !parts.empty() && !parts.back().mark ? parts.size() - 1 : parts.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (parts[i].mark) {
      decoder.Mark(Milliseconds(parts[i].ms));
    } else {
      decoder.Space(Milliseconds(parts[i].ms));
    }
  }
  decoder.Finish();
  return {decoder.Text(), decoder.Parts()};
}

double ErrorRate(const std::string& sent, const Decoded& decoded) {
  return ReportOn(decoded, sent).expected->errorRate;
}

TEST(TimingDecoder, ReadsCleanKeyingAtEverySpeed) {
  for (const double wpm : {5.0, 12.0, 20.0, 30.0, 40.0, 60.0}) {
    const std::string text = RandomText(static_cast<std::uint64_t>(wpm), 200);
    Jitter jitter(1);
    const Decoded decoded = DecodeParts(KeyText(Tables(), text, {.ditMs = kDitMsAtOneWpm / wpm}, jitter));
    EXPECT_EQ(decoded.text, text) << wpm << " wpm";
  }
}

// Each element and gap off by a Gaussian of sd 0.15 dit: at most 2 % of
// the characters wrong.
TEST(TimingDecoder, ReadsJitteredKeyingAtEverySpeed) {
  for (const double wpm : {5.0, 12.0, 20.0, 30.0, 40.0}) {
    const std::string text = RandomText(100 + static_cast<std::uint64_t>(wpm), 200);
    Jitter jitter(7 + static_cast<std::uint64_t>(wpm));
    const Fist fist{.ditMs = kDitMsAtOneWpm / wpm, .jitterDits = 0.15};
    const Decoded decoded = DecodeParts(KeyText(Tables(), text, fist, jitter));
    EXPECT_LE(ErrorRate(text, decoded), 0.02) << wpm << " wpm: " << decoded.text;
  }
}

// The speed-up is the hard way: the new dahs last what the old dits and
// their gaps did.
TEST(TimingDecoder, FollowsAChangeOfSpeedMidText) {
  struct Case {
    double from;
    double to;
    double jitter;
  };
  for (const Case c :
       {Case{20, 30, 0}, Case{30, 20, 0}, Case{20, 30, 0.1}, Case{12, 25, 0}, Case{40, 15, 0}}) {
    const std::string first = RandomText(21, 100);
    const std::string second = RandomText(22, 100);
    Jitter jitter(5);
    std::vector<KeyedPart> parts =
        KeyText(Tables(), first, {.ditMs = kDitMsAtOneWpm / c.from, .jitterDits = c.jitter}, jitter);
    const std::vector<KeyedPart> faster =
        KeyText(Tables(), second, {.ditMs = kDitMsAtOneWpm / c.to, .jitterDits = c.jitter}, jitter);
    parts.insert(parts.end(), faster.begin(), faster.end());
    const std::string text = first + " " + second;
    const Decoded decoded = DecodeParts(parts);
    EXPECT_LE(ErrorRate(text, decoded), 0.02) << c.from << " to " << c.to << " wpm: " << decoded.text;
  }
}

TEST(TimingDecoder, WritesProsignsAsTheTrainerShowsThem) {
  Jitter jitter(1);
  const Decoded decoded = DecodeParts(KeyText(Tables(), "CQ DE K1ABC + _ =", {}, jitter));
  EXPECT_EQ(morse::DisplayForm(decoded.text), "CQ DE K1ABC [AR] [SK] [BT]");
}

TEST(TimingDecoder, MarksAPatternWithoutASymbol) {
  Decoder decoder(Tables());
  for (int i = 0; i < 3; ++i) {
    decoder.Mark(Milliseconds(180));
    decoder.Space(Milliseconds(60));
  }
  for (int i = 0; i < 3; ++i) {
    decoder.Mark(Milliseconds(180));
    decoder.Space(Milliseconds(60));
  }
  decoder.Mark(Milliseconds(180));
  decoder.Space(Milliseconds(180));
  decoder.Mark(Milliseconds(60));
  decoder.Finish();
  // Seven dahs have no symbol; the dit after the character gap is an E.
  EXPECT_EQ(decoder.Text(), std::string(1, kUnknownSymbol) + "E");
}

// A fist with heavy dahs and tight gaps is measured as it keys: the ratio
// and gaps in its own dits, whatever the speed.
TEST(TimingDecoder, MeasuresTheFistInTrackedDits) {
  const std::string text = RandomText(3, 200);
  Jitter jitter(3);
  const Fist fist{
      .ditMs = 50, .dah = 3.6, .elementGap = 0.8, .characterGap = 2.5, .wordGap = 6, .jitterDits = 0.05};
  const Decoded decoded = DecodeParts(KeyText(Tables(), text, fist, jitter));
  ASSERT_EQ(decoded.text, text);
  const TimingSummary summary = SummaryOf(decoded.parts);
  ASSERT_TRUE(summary.dahDitRatio);
  EXPECT_NEAR(*summary.dahDitRatio, 3.6, 0.05);
  EXPECT_NEAR(summary.elementGap.mean, 0.8, 0.05);
  EXPECT_NEAR(summary.characterGap.mean, 2.5, 0.1);
  EXPECT_NEAR(summary.wordGap.mean, 6, 0.2);
  EXPECT_NEAR(summary.elementGap.sd, 0.05, 0.02);
  EXPECT_NEAR(summary.wpm, 24, 1);
}

// Live, a character shows once the key has stayed up long enough, and the
// word space once it has stayed up longer; the gap's full length comes
// later with the next mark.
TEST(TimingDecoder, EndsCharactersAndWordsWhileTheKeyStaysUp) {
  Decoder decoder(Tables());
  Jitter jitter(1);
  const std::vector<KeyedPart> parts = KeyText(Tables(), "PARIS", {.ditMs = 60}, jitter);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].mark) {
      decoder.Mark(Milliseconds(parts[i].ms));
    } else {
      decoder.Space(Milliseconds(parts[i].ms));
    }
  }
  decoder.Idle(Milliseconds(100));
  EXPECT_EQ(decoder.Text(), "PARI");
  decoder.Idle(Milliseconds(200));
  EXPECT_EQ(decoder.Text(), "PARIS");
  decoder.Idle(Milliseconds(500));
  EXPECT_EQ(decoder.Text(), "PARIS ");
  decoder.Space(Milliseconds(520));
  decoder.Mark(Milliseconds(60));
  decoder.Finish();
  EXPECT_EQ(decoder.Text(), "PARIS E");
  EXPECT_EQ(decoder.Parts().at(decoder.Parts().size() - 2).part, Part::kWordGap);
}

TEST(TimingDecoder, DecodesAFewMarksWithoutSpeedToStartFrom) {
  struct Case {
    std::string text;
    double ditMs;
  };
  for (const Case& c : {Case{"E", 60}, Case{"T", 60}, Case{"EE", 100}, Case{"TT", 60}, Case{"I", 60},
                        Case{"SOS", 40}, Case{"K", 200}}) {
    Jitter jitter(1);
    EXPECT_EQ(DecodeParts(KeyText(Tables(), c.text, {.ditMs = c.ditMs}, jitter)).text, c.text)
        << c.text << " at " << c.ditMs << " ms";
  }
}

TEST(TimingDecoder, NothingKeyedDecodesToNothing) {
  Decoder decoder(Tables());
  decoder.Idle(Milliseconds(5000));
  decoder.Finish();
  EXPECT_EQ(decoder.Text(), "");
  EXPECT_FALSE(decoder.DitMs());
}

}  // namespace
}  // namespace decoding
