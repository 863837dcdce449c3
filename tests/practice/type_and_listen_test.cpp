#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "practice/morse_script.h"
#include "practice/practice.h"
#include "support/harness.h"
#include "support/peak_memory.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using practice_tests::PacedKeys;
using practice_tests::SentSymbols;
using testing_support::Harness;

bool RunTypeAndListen(Harness& h) {
  return h.Run([&] { practice::TypeAndListen(h.app); });
}

TEST(TypeAndListen, OpeningShowsTheSettingsAndLeavesOnEscape) {
  Harness h;
  h.Type("N").Press(kEsc);
  EXPECT_TRUE(RunTypeAndListen(h));
  EXPECT_NE(h.RowText(4).find("+++++ TYPE AND LISTEN +++++"), std::string::npos);
  EXPECT_EQ(h.Text(6, 19, 59), "WPM =  30  : Tone =  550  : Video =  OFF ");
  EXPECT_EQ(h.Text(8, 10, 56), "Type the letters <I>ndividually or in <G>roups?");
}

struct IndividualCase {
  std::string keys;
  std::string sent;
  std::string shown;  // from row 12, column 10
};

TEST(TypeAndListen, IndividualCharactersAreSoundedAndShown) {
  const std::vector<IndividualCase> cases = {
      {"A", "A", "A"},
      {"a b", "AB", "A B"},   // a space is shown, not sounded
      {"[AR]", "+", "[AR]"},  // the bracket is erased and the prosign takes its place
      {"[ar]B", "+B", "[AR]B"},
      {"[" + kEnter.Text() + "X", "!", "[ERR]"},  // "[]" is refused; not retyping makes it the error sign
  };
  for (const auto& c : cases) {
    Harness h;
    PacedKeys keys(h);
    keys.Type("NI").Type(c.keys).Press(kEsc);
    EXPECT_TRUE(RunTypeAndListen(h)) << c.keys;
    EXPECT_EQ(SentSymbols(h), c.sent) << c.keys;
    EXPECT_EQ(h.Text(12, 10, 9 + static_cast<int>(c.shown.size()) + 3), c.shown + "   ") << c.keys << "\n"
                                                                                         << h.Dump();
  }
}

TEST(TypeAndListen, UnfinishedBracketStaysOnScreen) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("NI[ABCD").Type("x").Press(kEsc);  // four keys and no "]"; the dialog takes x
  EXPECT_TRUE(RunTypeAndListen(h));
  EXPECT_EQ(h.Text(12, 10, 21), "[ABCD [ERR] ") << h.Dump();
}

TEST(TypeAndListen, DisplayWrapsAfterColumn70AndStartsAgainAtRow22) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("NI").Type(std::string(62, 'E'));
  EXPECT_FALSE(RunTypeAndListen(h));
  EXPECT_EQ(h.Text(12, 10, 71), std::string(61, 'E') + " ");
  EXPECT_EQ(h.Text(13, 10, 11), "E ");

  Harness full;
  PacedKeys more(full);
  more.Type("NI").Type(std::string(std::size_t{61} * 10, 'T')).Type("E");
  EXPECT_FALSE(RunTypeAndListen(full));
  EXPECT_EQ(full.Text(12, 10, 11), "E ") << full.Dump();
  EXPECT_EQ(full.RowText(13).find('T'), std::string::npos);
  EXPECT_EQ(full.RowText(22).find('T'), std::string::npos);
}

TEST(TypeAndListen, GroupFileLinesAreJoinedWithoutSeparator) {
  Harness h;
  h.WriteFile("GROUP.DAT", "CQ CQ\r\nDE VE\r\n");
  PacedKeys keys(h);
  keys.Type("NG").Type("x");           // play the last group
  keys.Type("C").Type("N").Type(" ");  // continuous, no spaces, "Ready" message
  keys.Press(kEsc);
  EXPECT_TRUE(RunTypeAndListen(h));
  EXPECT_EQ(SentSymbols(h), "CQ CQDE VE");
  EXPECT_EQ(h.Text(9, 10, 19), "CQ CQDE VE");
}

TEST(TypeAndListen, LastGroupIsShownBeforeTheChoice) {
  Harness h;
  h.WriteFile("GROUP.DAT", "CQ CQ\r\nDE VE\r\n");
  h.Type("NG");
  EXPECT_FALSE(RunTypeAndListen(h));
  EXPECT_EQ(h.Text(9, 10, 30), "Your last group was:-");
  EXPECT_EQ(h.Text(10, 10, 15), "CQ CQ ");
  EXPECT_EQ(h.Text(11, 10, 15), "DE VE ");
}

// Shown a line at a time and joined as it goes: a GROUP.DAT of millions of
// empty lines costs no more than its bytes.
TEST(TypeAndListen, ALargeGroupFileIsReadWithinBoundedMemory) {
  constexpr std::size_t kLineFeeds = std::size_t{4} << 20;
  Harness h;
  h.WriteFile("GROUP.DAT", "CQ\r\n" + std::string(kLineFeeds, '\n') + "DE\r\n");
  h.Type("NG");  // the keys run dry at the question after the last group
  const testing_support::PeakMemory peak = testing_support::MeasurePeakMemory(
      [&] { RunTypeAndListen(h); }, testing_support::FileMemoryLimit(kLineFeeds));
  if (!peak.measured) GTEST_SKIP() << peak.why;
  EXPECT_TRUE(peak.withinLimit) << peak.why << ": " << peak.bytes << " bytes";
  EXPECT_FALSE(RunTypeAndListen(h));
  EXPECT_EQ(h.Text(10, 10, 12), "CQ ");
  EXPECT_EQ(h.Text(11, 10, 12), "   ");
}

TEST(TypeAndListen, NewGroupIsSavedAsTypedAndAnEmptyOneIsAskedAgain) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("NG");     // no GROUP.DAT: straight to typing
  keys.Press(kEnter);  // an empty group
  keys.Type("ab").Press(kEnter).Type("c").Press(kEnter).Press(kEnter);
  keys.Type("CI ");  // continuous with spaces
  keys.Press(kEsc);
  EXPECT_TRUE(RunTypeAndListen(h));
  EXPECT_EQ(h.ReadFile("GROUP.DAT"), "ab\r\nc\r\n");
  EXPECT_EQ(SentSymbols(h), "A B C");
}

TEST(TypeAndListen, PausingGroupEndsOnEscapeAndPlaysAgainOnEnter) {
  Harness h;
  h.WriteFile("GROUP.DAT", "EE\r\n");
  PacedKeys keys(h);
  keys.Type("NGx").Type("P ");  // pause mode, "Ready" message
  keys.Type("E").Press(kEsc);   // first right, then Escape as the answer
  keys.Press(kEnter);           // play again
  keys.Type("EE");
  keys.Press(kEsc);
  EXPECT_TRUE(RunTypeAndListen(h));
  EXPECT_EQ(SentSymbols(h), "EEEE");
  EXPECT_NE(h.RowText(21).find("Out of 2 symbols sent, 2 were correct first time, 0 were wrong."),
            std::string::npos)
      << h.Dump();
}

}  // namespace
