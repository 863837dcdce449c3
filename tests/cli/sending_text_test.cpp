/*
 * Table-driven tests of the text handling for sending, all using core::FilledTables.
 * PrepareSendingText turns typed text into the symbols that can be sent and collects the
 * characters it drops. LeftOutList turns those dropped characters into a readable list.
 * DrawClassTest draws random five-symbol groups from a seeded platform::Random, and KeyFileText
 * lays those groups out as a key file of numbered rows.
 */
#include "cli/sending_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/class_test.h"
#include "platform/random.h"

namespace {

TEST(PrepareSendingText, MakesSymbolsAndNamesWhatItLeavesOut) {
  struct Case {
    std::string text;
    std::string symbols;
    std::string leftOut;
  };
  // Letters are upper-cased, and each CR LF, CR or LF becomes one space, with a trailing break
  // dropped. A bracketed prosign becomes its one-character key, and a double quote is sent as an
  // apostrophe. A character without Morse is dropped and listed once, however often it appears:
  // "#" occurs twice but is listed once. Unmatched brackets are listed while the letters inside
  // them are kept.
  const Case cases[] = {
      {"cq de g4abc", "CQ DE G4ABC", ""},
      {"one\r\ntwo\rthree\nfour\n", "ONE TWO THREE FOUR", ""},
      {"qrv [ar] [sk][kn]", "QRV + _(", ""},
      {"+ = $", "+ = $", ""},  // the prosigns' own keys
      {"say \"hi\"", "SAY 'HI'", ""},
      {"a#b#c\td", "ABCD", "#\t"},
      {"[xy] [ar", "XY AR", "[]"},
      {"caf\x82", "CAF", "\x82"},  // code page 437 e acute: no Morse here
      {"", "", ""},
  };
  const core::Tables tables = core::FilledTables();
  for (const Case& c : cases) {
    const cli::SendingText prepared = cli::PrepareSendingText(tables, c.text);
    EXPECT_EQ(prepared.symbols, c.symbols) << c.text;
    EXPECT_EQ(prepared.leftOut, c.leftOut) << c.text;
  }
}

// The list names what the user typed: a UTF-8 character that code page 437
// lacks reached the text as the block, and is named as itself.
TEST(LeftOutList, NamesEachCharacterAsTyped) {
  // Names are joined by spaces with "and" before the last. A tab is named TAB and control bytes by
  // their number. A code page 437 byte is listed in UTF-8. asBlock gives, in order, the typed
  // characters that reached the text as the block; they are listed in its place, and with none the
  // block is named as itself.
  const struct {
    std::string leftOut;
    std::vector<std::string> asBlock;
    std::string list;
  } cases[] = {
      {"#\t\x82", {}, "# TAB and \xC3\xA9"},
      {"~", {}, "~"},
      {"\x01\x7F", {}, "control character 1 and control character 127"},
      {"\xFE", {"\xE2\x82\xAC"}, "\xE2\x82\xAC"},
      {"#\xFE~", {"\xE2\x82\xAC", "\xF0\x9F\x98\x80"}, "# \xE2\x82\xAC \xF0\x9F\x98\x80 and ~"},
      {"\xFE", {}, "\xE2\x96\xA0"},  // a code page 437 text's own block
  };
  for (const auto& c : cases) EXPECT_EQ(cli::LeftOutList(c.leftOut, c.asBlock), c.list) << c.list;
}

TEST(ClassTest, TheKeyIsTheDrawnGroupsAndASeedRepeatsThem) {
  const core::Tables tables = core::FilledTables();
  platform::Random first(42);
  platform::Random again(42);
  platform::Random other(43);
  // The same seed must give the same 200 groups, and a different seed a different draw.
  const std::string drawn = cli::DrawClassTest(tables, first, exams::Family::kWithProsigns, 200);
  EXPECT_EQ(cli::DrawClassTest(tables, again, exams::Family::kWithProsigns, 200), drawn);
  EXPECT_NE(cli::DrawClassTest(tables, other, exams::Family::kWithProsigns, 200), drawn);

  // Each group is five symbols followed by one space, so 200 groups take 1200 characters.
  ASSERT_EQ(drawn.size(), 200u * 6);
  std::string expectedKey;
  for (std::size_t group = 0; group < 200; ++group) {
    // A row opens with its number right-aligned to two places and two spaces, for example " 1  "
    // for group 0 and "20  " for group 190. Other groups are preceded by a single space.
    if (group % 10 == 0) {
      const std::string row = std::to_string(group / 10 + 1);
      expectedKey += std::string(2 - row.size(), ' ') + row + "  ";
    } else {
      expectedKey += ' ';
    }
    const std::string symbols = drawn.substr(group * 6, 5);
    EXPECT_EQ(drawn[group * 6 + 5], ' ');
    EXPECT_EQ(symbols.find(' '), std::string::npos);
    for (const char c : symbols) {
      // Each one-character prosign key is shown in bracketed form, and an apostrophe as a double
      // quote; other symbols appear as drawn.
      switch (c) {
        case '+': expectedKey += "[AR]"; break;
        case '$': expectedKey += "[AS]"; break;
        case '=': expectedKey += "[BT]"; break;
        case '*': expectedKey += "[SOS]"; break;
        case '!': expectedKey += "[ERR]"; break;
        case '_': expectedKey += "[SK]"; break;
        case '%': expectedKey += "[KA]"; break;
        case '(': expectedKey += "[KN]"; break;
        case '\'': expectedKey += '"'; break;
        default: expectedKey += c;
      }
    }
    // The tenth group of a row ends it with CR LF; the drawn trailing space never reaches the key.
    if (group % 10 == 9) expectedKey += "\r\n";
  }
  EXPECT_EQ(cli::KeyFileText(drawn), expectedKey);
  EXPECT_NE(expectedKey.find('['), std::string::npos) << "200 groups with prosigns hold some";
}

// Rows of at most ten groups, numbered so that a copy is checked row by row;
// the numbers take the width of the last.
TEST(ClassTest, TheKeyIsInNumberedRowsOfTen) {
  // Builds count copies of the group "ABCDE ", as DrawClassTest lays them out.
  const auto groups = [](int count) {
    std::string drawn;
    for (int i = 0; i < count; ++i) drawn += "ABCDE ";
    return drawn;
  };
  // One full row: ten groups separated by single spaces, with no trailing space.
  const std::string ten = "ABCDE ABCDE ABCDE ABCDE ABCDE ABCDE ABCDE ABCDE ABCDE ABCDE";
  const struct {
    const char* name;
    std::string drawn;
    std::string firstRow;
    std::string lastRow;
    std::size_t rows;
  } cases[] = {
      {"one group", "ABCDE ", "1  ABCDE\r\n", "1  ABCDE\r\n", 1},
      {"prosigns in display form", "+?'12 ", "1  [AR]?\"12\r\n", "1  [AR]?\"12\r\n", 1},
      {"ten: one row", groups(10), "1  " + ten + "\r\n", "1  " + ten + "\r\n", 1},
      {"eleven: a second row", groups(11), "1  " + ten + "\r\n", "2  ABCDE\r\n", 2},
      {"ten rows: numbers of two digits", groups(100), " 1  " + ten + "\r\n", "10  " + ten + "\r\n", 10},
  };
  for (const auto& c : cases) {
    const std::string key = cli::KeyFileText(c.drawn);
    ASSERT_GE(key.size(), c.lastRow.size()) << c.name;
    EXPECT_EQ(key.substr(0, c.firstRow.size()), c.firstRow) << c.name;
    EXPECT_EQ(key.substr(key.size() - c.lastRow.size()), c.lastRow) << c.name;
    std::size_t rows = 0;
    // Counts CR LF pairs; stepping 2 past each match avoids counting the same pair twice.
    for (std::size_t pos = 0; (pos = key.find("\r\n", pos)) != std::string::npos; pos += 2) ++rows;
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

}  // namespace
