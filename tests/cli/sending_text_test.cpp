#include "cli/sending_text.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/class_test.h"
#include "platform/random.h"

namespace {

TEST(PrepareSendingText, MakesSymbolsAndNamesWhatItLeavesOut) {
  struct Case {
    std::string text;
    std::string symbols;
    std::string leftOut;
  };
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
  EXPECT_EQ(cli::LeftOutList("#\t\x82"), "# TAB and \xC3\xA9");
}

TEST(ClassTest, TheKeyIsTheDrawnGroupsAndASeedRepeatsThem) {
  const core::Tables tables = core::FilledTables();
  platform::Random first(42);
  platform::Random again(42);
  platform::Random other(43);
  const std::string drawn = cli::DrawClassTest(tables, first, exams::Family::kWithProsigns, 200);
  EXPECT_EQ(cli::DrawClassTest(tables, again, exams::Family::kWithProsigns, 200), drawn);
  EXPECT_NE(cli::DrawClassTest(tables, other, exams::Family::kWithProsigns, 200), drawn);

  ASSERT_EQ(drawn.size(), 200u * 6);
  std::string expectedKey;
  for (std::size_t group = 0; group < 200; ++group) {
    const std::string symbols = drawn.substr(group * 6, 5);
    EXPECT_EQ(drawn[group * 6 + 5], ' ');
    EXPECT_EQ(symbols.find(' '), std::string::npos);
    for (const char c : symbols) {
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
    expectedKey += group + 1 < 200 ? " " : "\r\n";
  }
  EXPECT_EQ(cli::KeyFileText(drawn), expectedKey);
  EXPECT_NE(expectedKey.find('['), std::string::npos) << "200 groups with prosigns hold some";
}

}  // namespace
