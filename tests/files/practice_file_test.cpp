/*
 * Tests how practice files are read into lines and how lines are joined into one text to send. The
 * harness writes the bytes into its folder, files::ReadPracticeLines reads them by name through
 * the app, and the Read helper turns the outcome into plain strings so whole cases compare as
 * vectors. Line splitting is checked both through the file and through platform::SplitLines on the
 * same bytes, so the two must agree.
 */
#include "files/practice_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text_items.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;
using Lines = std::vector<std::string>;

// The lines read, as strings; nothing when the file was not read.
std::optional<Lines> Read(Harness& h, const std::string& name) {
  const core::Outcome<platform::TextLines> read = files::ReadPracticeLines(h.app, name);
  if (!read.value) return std::nullopt;
  // Copies the read lines into strings, so an unread file (nullopt) and an empty file (empty
  // vector) stay apart.
  return Lines(read.value->begin(), read.value->end());
}

TEST(ReadPracticeLines, EveryLineEndEndsALine) {
  // A CR, a CRLF pair and a bare LF each end one line; two CRs in a row give an empty line between
  // them, and an empty file gives no lines.
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"A\rB\rC\r\n", {"A", "B", "C"}},                        // as the editor writes it
      {"A\r\nB\r\n", {"A", "B"}},       {"A\nB", {"A", "B"}},  // bare LF, no end on the last line
      {"A\r\rB\r\n", {"A", "", "B"}},   {"", {}},
  };
  for (const auto& [bytes, lines] : cases) {
    Harness h;
    h.WriteFile("P.MOR", bytes);
    EXPECT_EQ(Read(h, "P.MOR"), lines);
    EXPECT_EQ(platform::SplitLines(bytes), lines);
  }
}

TEST(ReadPracticeLines, Utf8FileIsReadInThePcCharacterSet) {
  Harness h;
  // "Café – it’s “QRV” €5", with a byte-order mark, as a desktop editor saves it.
  h.WriteFile("U.MOR",
              "\xEF\xBB\xBF"
              "Caf\xC3\xA9 \xE2\x80\x93 it\xE2\x80\x99s\r\n\xE2\x80\x9CQRV\xE2\x80\x9D \xE2\x82\xAC"
              "5\r\n");
  EXPECT_EQ(Read(h, "U.MOR"), (Lines{"Caf\x82 - it's",
                                     "\"QRV\" \xFE"
                                     "5"}));
}

TEST(NormaliseFileText, TheBlockForAnUnknownCharacterIsAnUnknownSymbol) {
  Harness h;
  // Six of them: the question whether to count them all as errors waits.
  EXPECT_FALSE(h.Run([&] { files::NormaliseFileText(h.app, "\xFE\xFE\xFE\xFE\xFE\xFE E"); }));
  // The message on row 20 gives the count of all six, not only the first one met.
  EXPECT_NE(h.RowText(20).find("6 characters of this file are not Morse symbols."), std::string::npos)
      << h.Dump();
}

TEST(ReadPracticeLines, FindsTheFileWhateverItsCase) {
  Harness h;
  h.WriteFile("lesson1.mor", "CQ\r\n");
  // The name is matched without regard to case: the file on disk is lower case and the name asked
  // for is upper case.
  EXPECT_EQ(Read(h, "LESSON1.MOR"), Lines{"CQ"});
}

TEST(ReadPracticeLines, MissingFileIsRecordedAsNotFound) {
  Harness h;
  const core::Outcome<platform::TextLines> read = files::ReadPracticeLines(h.app, "NONE.MOR");
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(read.failure, core::ErrorState::kNotFound);
}

TEST(ReadPracticeLines, HugeFileIsReadWhole) {
  Harness h;
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += "CQ CQ DE VE3ABC\r\n";  // about 3.4 MB
  h.WriteFile("BIG.MOR", bytes);
  const core::Outcome<platform::TextLines> read = files::ReadPracticeLines(h.app, "BIG.MOR");
  ASSERT_TRUE(read.value.has_value());
  // All 200000 lines come back, so reading does not stop short at this size.
  EXPECT_EQ(read.value->Count(), 200000u);
}

TEST(JoinForSending, UpperCasesAndJoinsWithOneBlank) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CQ CQ\r\nde ve", "CQ CQ DE VE"},
      {"A\rB\nC\n", "A B C"},
      {"abc", "ABC"},
      {"\r\n", ""},
      {"", ""},
      {"\n\nx", "  X"},
  };
  // Each line end becomes one blank and letters are upper-cased, but a last line end adds none:
  // "A\rB\nC\n" gives "A B C", while the empty line in "\n\nx" still adds its blank, leaving two
  // before X.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(files::JoinForSending(platform::TextLines(bytes)), text);
}

}  // namespace
