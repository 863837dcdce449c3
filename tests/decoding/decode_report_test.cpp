#include "decoding/decode_report.h"

#include <gtest/gtest.h>

namespace decoding {
namespace {

// PARIS keyed at 60 ms dits with heavy dahs, as the decoder's parts.
Decoded Keyed(std::string_view text, double dahDits) {
  const core::Tables tables = core::FilledTables();
  Decoder decoder(tables);
  bool first = true;
  for (const char c : text) {
    if (c == ' ') {
      decoder.Space(Milliseconds(7 * 60));
      first = true;
      continue;
    }
    if (!first) decoder.Space(Milliseconds(3 * 60));
    first = false;
    const std::string_view pattern = core::FindPattern(tables, c);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (i > 0) decoder.Space(Milliseconds(60));
      decoder.Mark(Milliseconds(pattern[i] == 'a' ? dahDits * 60 : 60));
    }
  }
  decoder.Finish();
  return {decoder.Text(), decoder.Parts()};
}

TEST(DecodeReport, AlignsWithTheTextMeantAndTimesEachCharacter) {
  // The E of "PARIS" left out and an extra T: one missed, one extra.
  const DecodeReport report = ReportOn(Keyed("PARIS TEST", 3.4), std::string("PARIS EST"));
  ASSERT_TRUE(report.expected);
  const ExpectedReport& e = *report.expected;
  EXPECT_EQ(e.sent, 8);
  EXPECT_EQ(e.errors, 0);
  EXPECT_EQ(e.extra, 1);
  EXPECT_DOUBLE_EQ(e.errorRate, 1.0 / 8);
  ASSERT_EQ(e.characters.size(), 8u);
  // The A of PARIS: its own dit and dah.
  const CharacterReport& a = e.characters[1];
  EXPECT_EQ(a.sent, 'A');
  ASSERT_TRUE(a.timing && a.timing->dahDitRatio);
  EXPECT_NEAR(*a.timing->dahDitRatio, 3.4, 1e-9);
  // Its element gap was keyed as long as its dit.
  EXPECT_NEAR(a.timing->elementGap.mean, a.timing->dit.mean, 1e-9);
  EXPECT_NEAR(*report.overall.dahDitRatio, 3.4, 1e-9);
}

TEST(DecodeReport, PutsTheCharactersMostOftenWrongFirst) {
  const DecodeReport report = ReportOn(Keyed("SET SET", 3), std::string("SAT SET"));
  ASSERT_FALSE(report.worst.empty());
  EXPECT_EQ(report.worst.front().symbol, 'A');
  EXPECT_EQ(report.worst.front().sent, 1);
  EXPECT_EQ(report.worst.front().wrong, 1);
  ASSERT_TRUE(report.expected);
  EXPECT_EQ(report.expected->characters[1].mark, learning::Mark::kSubstituted);
  EXPECT_EQ(report.expected->characters[1].decoded, 'E');
  // A missed character has no timing of its own.
  const DecodeReport missed = ReportOn(Keyed("ST", 3), std::string("SAT"));
  EXPECT_EQ(missed.expected->characters[1].mark, learning::Mark::kMissed);
  EXPECT_FALSE(missed.expected->characters[1].timing);
}

}  // namespace
}  // namespace decoding
