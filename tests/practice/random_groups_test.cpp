/*
 * Tests RandomPracticeGroups and CheckGroups. RandomPracticeGroups lets the student build a
 * selection from numbered symbol groups, choose a group size and spacing, and then sends random
 * symbols from the selection. CheckGroups sends a given text group by group and scores each typed
 * answer position by position. Keys go in with Harness Press and Type, or through PacedKeys when
 * Morse sounds in between. Results come from screen rows, SentSymbols and the outcomes that
 * CheckGroups returns. Most runs end false because the keys run out at a prompt, which leaves that
 * prompt's screen to inspect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/help_text.h"
#include "platform/keyboard.h"
#include "practice/morse_script.h"
#include "practice/practice.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using practice_tests::PacedKeys;
using practice_tests::SentSymbols;
using testing_support::Harness;

// One case: the keys typed at the group prompt, and the banner expected on row 4 once Enter
// accepts them.
struct SelectionCase {
  std::vector<testing_support::Keystrokes> keys;
  std::string banner;
};

// Each digit adds its group's symbols in the order typed, so a repeated 1 adds EISH5-V twice.
// Typing 0 or a letter drops what was chosen before it. Enter with nothing chosen is ignored, so
// the 4 that follows still counts.
TEST(RandomPracticeGroups, SelectionKeysMakeTheBanner) {
  const std::vector<SelectionCase> cases = {
      {{"1", kEnter}, "GROUP PRACTICE - ( EISH5-V )"},
      {{"1", "1", "2", kEnter}, "GROUP PRACTICE - ( EISH5-VEISH5-VTMO,/0 )"},
      {{"1", "0", "2", kEnter}, "GROUP PRACTICE - ( TMO,/0 )"},   // 0 drops the choices
      {{"1", "x", "3", kEnter}, "GROUP PRACTICE - ( ARLWJ1P )"},  // so does a letter
      {{kEnter, "4", kEnter}, "GROUP PRACTICE - ( UF234?. )"},    // nothing chosen yet
      {{"7", kEnter}, "GROUP PRACTICE - ( [AR][AS][BT][ERR][SK] )"},
  };
  for (const auto& c : cases) {
    Harness h;
    for (const auto& key : c.keys) h.Press(key);
    // Each case stops at the changes prompt on row 7, so Run gives false.
    EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
    EXPECT_NE(h.RowText(4).find(c.banner), std::string::npos) << c.banner << "\n" << h.Dump();
    EXPECT_NE(h.RowText(7).find("Do you want to make any changes?  <Y>es/<N>o"), std::string::npos);
  }
}

// "12" is typed without Enter, so the selection screen stays up and its list and echo can be read.
TEST(RandomPracticeGroups, SelectionScreenListsTheGroupsAndEchoesChoices) {
  Harness h;
  h.Type("12");
  EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  EXPECT_NE(h.RowText(4).find("++++ RANDOM PRACTICE GROUPS ++++"), std::string::npos);
  EXPECT_EQ(h.Text(11, 18, 59), "1 = EISH5-V          all dits (or nearly!)");
  EXPECT_EQ(h.Text(19, 18, 56), "9 = Your choices for extra practice....");
  EXPECT_EQ(h.Text(21, 10, 55), "Type the Group number(s), then <ENTER> - 1, 2,");
}

// Group 8 is checked after two visits that each end with Escape. It holds exactly its sixteen
// characters, [SOS][KA][KN]):" counted with the brackets.
TEST(RandomPracticeGroups, EscapeLeavesAndGroup8KeepsSixteenCharacters) {
  Harness h;
  h.Press(kEsc);
  ASSERT_TRUE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  h.Press(kEsc);
  ASSERT_TRUE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  EXPECT_EQ(h.app.tables.practiceGroups[8], "[SOS][KA][KN]):\"");
}

// The answer given for group 9 is stored in upper case, so "xyz" becomes XYZ.
TEST(RandomPracticeGroups, Group9IsAskedForWhenEmptyAndEmptiedByE) {
  Harness h;
  h.Type("9").Type("abc").Press(kEnter);  // 9 while empty asks for it
  h.Type("E").Type("xyz").Press(kEnter);  // E empties it and asks again
  h.Type("9").Press(kEnter);              // 9 while set chooses it
  EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  EXPECT_EQ(h.app.tables.practiceGroups[9], "XYZ");
  EXPECT_NE(h.RowText(4).find("GROUP PRACTICE - ( XYZ )"), std::string::npos) << h.Dump();
}

// The range runs to column 30, so the trailing spaces show that the longer label text is gone from
// row 19.
TEST(RandomPracticeGroups, Group9ShowsWithoutItsLabelOnceSet) {
  Harness h;
  h.Type("9").Type("qrz").Press(kEnter);
  EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  EXPECT_EQ(h.Text(19, 18, 30), "9 = QRZ      ");
}

// The keys are group 1 and Enter, N for no changes, then the size. The letter "a" at the size
// prompt is ignored, and Enter there means single symbols.
TEST(RandomPracticeGroups, GroupSizeIgnoresLettersAndEnterMeansSingleSymbols) {
  const std::vector<std::pair<platform::Key, std::string>> cases = {
      {platform::Key('5'), "Sending in groups of 5 symbols. . ."},
      {kEnter, "Sending in groups of single symbols. . ."},
  };
  for (const auto& [sizeKey, shown] : cases) {
    Harness h;
    h.Type("1").Press(kEnter).Type("N").Type("a").Press(sizeKey);
    EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
    // The end column is 18 plus the message length, so exactly the message is read from column 19.
    EXPECT_EQ(h.Text(6, 19, 18 + static_cast<int>(shown.size())), shown) << h.Dump();
  }
}

// Runs the group check over a few groups of nine, answering each wrongly,
// and returns what was sounded.
std::string SentInGroupsOfNine(const std::string& family) {
  // The keys are the family and Enter, then N (no change), 9 (size) and N (no spaces), then Enter
  // for the message. After that come twelve rounds of a wrong X, Enter and a space to go on.
  // Escape then ends the run.
  Harness h;
  PacedKeys keys(h);
  keys.Type(family).Press(kEnter).Type("N9N").Press(kEnter);  // no change, size 9, no spaces, "Q" message
  for (int group = 0; group < 12; ++group) keys.Type("X").Press(kEnter).Type(" ");
  keys.Press(kEsc);
  h.Run([&] { practice::RandomPracticeGroups(h.app); });
  return SentSymbols(h);
}

TEST(RandomPracticeGroups, EveryPracticeSymbolComesFromTheSelection) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1", "EISH5-V"}, {"7", "+$=!_"},  // prosigns as single symbols, never a bracket
  };
  for (const auto& [family, symbols] : cases) {
    const std::string sent = SentInGroupsOfNine(family);
    // Twelve groups of nine give at least 108 symbols, and none may fall outside the family.
    EXPECT_GE(sent.size(), 9u * 12u) << family;
    EXPECT_EQ(sent.find_first_not_of(symbols), std::string::npos) << family << ": " << sent;
  }
}

// The first Escape answers the single symbol sounding and the second leaves the service. So
// exactly one symbol sounds and the score appears on row 21.
TEST(RandomPracticeGroups, SingleSymbolsAnsweredWithEscapeShowTheScore) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("1").Press(kEnter).Type("N").Press(kEnter).Type(" ").Press(kEsc).Press(kEsc);
  EXPECT_TRUE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  EXPECT_EQ(SentSymbols(h).size(), 1u);
  EXPECT_NE(h.RowText(21).find("Out of"), std::string::npos) << h.Dump();
}

// In groups of five with spaces inserted, ten symbols sound and every odd position is a space. Row
// 5 reports "+ spaces".
TEST(RandomPracticeGroups, InsertedSpacesDoubleTheGroup) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("1").Press(kEnter).Type("N5I ");
  EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  const std::string sent = SentSymbols(h);
  ASSERT_EQ(sent.size(), 10u) << sent;
  for (std::size_t i = 1; i < sent.size(); i += 2) EXPECT_EQ(sent[i], ' ') << sent;
  EXPECT_NE(h.RowText(5).find("WPM =  30  + spaces: Tone =  550  : Video = OFF"), std::string::npos)
      << h.Dump();
}

// The group check's answers, as keys: the first key, then the rest as a line.
struct CheckCase {
  std::string name;
  std::vector<testing_support::Keystrokes> keys;
  std::string scoreLine;
  // An empty repeatsLine means row 22 is not checked.
  std::string repeatsLine;
};

// The text is ABCDEFGHIJK with groups of five, so the first group is ABCDE. Scoring runs over the
// answer's length. "AB" gives 2 symbols, and "ABCDEF" gives 6, with F wrong. In "ACDE", each
// letter after A is one place off, so 1 is right and 3 are wrong. In "two repeats", Enter and
// Backspace each ask for a repeat of five symbols, so 5 + 10 = 15 are sent.
TEST(CheckGroups, ComparesPositionsOverTheAnswer) {
  const std::vector<CheckCase> cases = {
      {"all right",
       {"A", "BCDE", kEnter},
       "Out of 5 symbols sent, 5 were correct first time, 0 were wrong.",
       ""},
      {"one wrong",
       {"A", "BXDE", kEnter},
       "Out of 5 symbols sent, 4 were correct first time, 1 were wrong.",
       ""},
      {"short answer",
       {"A", "B", kEnter},
       "Out of 2 symbols sent, 2 were correct first time, 0 were wrong.",
       ""},
      {"long answer",
       {"A", "BCDEF", kEnter},
       "Out of 6 symbols sent, 5 were correct first time, 1 were wrong.",
       ""},
      {"one missed",
       {"A", "CDE", kEnter},
       "Out of 4 symbols sent, 1 were correct first time, 3 were wrong.",
       ""},
      {"two repeats",
       {kEnter, platform::keys::kBackspace, "A", "BCDE", kEnter},
       "Out of 15 symbols sent, 5 were correct first time, 0 were wrong.",
       ", with 10 requests for repeats."},
  };
  for (const auto& c : cases) {
    Harness h;
    PacedKeys keys(h);
    for (const auto& key : c.keys) keys.Press(key);
    // size is passed by reference, because CheckGroups may change it (see the inserted-spaces
    // test).
    int size = 5;
    EXPECT_FALSE(h.Run([&] { practice::CheckGroups(h.app, "ABCDEFGHIJK", size, false); })) << c.name;
    EXPECT_NE(h.RowText(21).find(c.scoreLine), std::string::npos) << c.name << "\n" << h.Dump();
    if (!c.repeatsLine.empty()) {
      EXPECT_NE(h.RowText(22).find(c.repeatsLine), std::string::npos) << c.name;
    }
    EXPECT_EQ(h.Text(10, 10, 31), "This was sent:-  ABCDE") << c.name;
  }
}

TEST(CheckGroups, GivesAnOutcomePerSymbolOfTheGroupsAnswered) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<testing_support::Keystrokes> keys;  // to the end of the check
    std::string typed;                              // per symbol sent, '~' for nothing
    std::string firstTry;                           // per symbol sent, 'y' or 'n'
    int repeats;                                    // of every symbol
  };
  // Each symbol sent in an answered group gets one outcome. Unanswered positions have an empty
  // typed value and no first try. After any repeat, no symbol counts as first time. A skipped
  // group gives no outcomes, and "[AR]" typed in full matches '+'. The last case answers both
  // whole groups, and its K for J is the one miss.
  const std::vector<Case> cases = {
      {"one wrong", "ABCDEFGHIJ", {"A", "BXDE", kEnter, kEsc}, "ABXDE", "yynyy", 0},
      {"short answer", "ABCDEFGHIJ", {"A", "B", kEnter, kEsc}, "AB~~~", "yynnn", 0},
      {"long answer: extra keys are no outcomes",
       "ABCDEFGHIJ",
       {"A", "BCDEF", kEnter, kEsc},
       "ABCDE",
       "yyyyy",
       0},
      {"after a repeat none is first time",
       "ABCDEFGHIJ",
       {kEnter, "A", "BCDE", kEnter, kEsc},
       "ABCDE",
       "nnnnn",
       1},
      {"a skipped group has none", "ABCDEFGHIJ", {platform::keys::kBackspace, kEsc, kEsc}, "", "", 0},
      {"a prosign is one symbol", "+BCDEFGHIJ", {"[", "AR]BCDE", kEnter, kEsc}, "+BCDE", "yyyyy", 0},
      {"to the end of the text",
       "ABCDEFGHIJ",
       {"A", "BCDE", kEnter, " ", "F", "GHIK", kEnter, " "},
       "ABCDEFGHIK",
       "yyyyyyyyyn",
       0},
  };
  for (const auto& c : cases) {
    Harness h;
    PacedKeys keys(h);
    for (const auto& key : c.keys) keys.Press(key);
    int size = 5;
    std::vector<morse::CharacterOutcome> outcomes;
    // Every case ends the check, by Escape or by the text running out, so Run must give true.
    ASSERT_TRUE(h.Run([&] { outcomes = practice::CheckGroups(h.app, c.text, size, false); })) << c.name;
    ASSERT_EQ(outcomes.size(), c.typed.size()) << c.name;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      // Outcomes follow the text in order, so outcome i belongs to text[i].
      EXPECT_EQ(outcomes[i].symbol, c.text[i]) << c.name << " at " << i;
      EXPECT_EQ(outcomes[i].typed, c.typed[i] == '~' ? "" : std::string(1, c.typed[i]))
          << c.name << " at " << i;
      EXPECT_EQ(outcomes[i].firstTry, c.firstTry[i] == 'y') << c.name << " at " << i;
      EXPECT_EQ(outcomes[i].repeats, c.repeats) << c.name << " at " << i;
    }
  }
}

// The answer starts at column 34, because "This was your answer:-  " is 24 characters from column
// 10. That puts A at 34, B at 35 and the wrong X at 36. The other cells keep grey on the screen
// background reduced modulo eight.
TEST(CheckGroups, MarksWrongCharactersInTheNoteColours) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("a").Type("bxde").Press(kEnter);
  int size = 5;
  h.Run([&] { practice::CheckGroups(h.app, "ABCDE", size, false); });
  EXPECT_EQ(h.Text(12, 10, 38), "This was your answer:-  ABXDE");
  for (int col = 34; col <= 38; ++col) {
    const bool wrong = col == 36;
    EXPECT_EQ(h.Fore(12, col), wrong ? static_cast<int>(h.app.colours.noteFore) : 7) << col;
    EXPECT_EQ(h.Back(12, col), wrong ? static_cast<int>(h.app.colours.noteBack)
                                     : static_cast<int>(h.app.colours.screenBack) % 8)
        << col;
  }
}

// Eleven characters in fives send only two groups. The trailing K, less than a group, never
// sounds, and the check ends after the second answer.
TEST(CheckGroups, ElevenCharactersInFivesSendTwoGroups) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("x").Press(kEnter).Type(" ").Type("x").Press(kEnter).Type(" ");
  int size = 5;
  EXPECT_TRUE(h.Run([&] { practice::CheckGroups(h.app, "ABCDEFGHIJK", size, false); }));
  EXPECT_EQ(SentSymbols(h), "ABCDEFGHIJ");
}

// After a fully right first group, the second is repeated once and then skipped. The score covers
// the second group alone: five symbols, none right or wrong, five repeat requests.
TEST(CheckGroups, SkippedGroupShowsItsOwnCounts) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("A").Type("BCDE").Press(kEnter).Type(" ");  // first group all right
  keys.Press(kEnter).Press(kEsc);                       // second: one repeat, then skipped
  int size = 5;
  EXPECT_FALSE(h.Run([&] { practice::CheckGroups(h.app, "ABCDEFGHIJK", size, false); }));
  EXPECT_NE(h.RowText(21).find("Out of 5 symbols sent, 0 were correct first time, 0 were wrong."),
            std::string::npos)
      << h.Dump();
  EXPECT_NE(h.RowText(22).find(", with 5 requests for repeats."), std::string::npos);
}

// With spaces inserted, size 2 doubles to 4 in the caller's variable, so the first group is "A B
// ". The answer "AB" is spaced to match and scores 3 symbols.
TEST(CheckGroups, InsertedSpacesDoubleTheSizeAndSpaceTheAnswer) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("A").Type("B").Press(kEnter);
  int size = 2;
  h.Run([&] { practice::CheckGroups(h.app, "A B C D", size, true); });
  EXPECT_EQ(size, 4);
  EXPECT_EQ(SentSymbols(h), "A B ");
  EXPECT_NE(h.RowText(21).find("Out of 3 symbols sent, 3 were correct first time, 0 were wrong."),
            std::string::npos)
      << h.Dump();
}

// The group-practice help page says where the sent group is shown: the check
// shows it above the answer.
TEST(CheckGroups, SentGroupStandsAboveTheAnswerAsTheHelpSays) {
  // Every row is scanned for both labels, so the test needs no fixed row for either.
  Harness h;
  PacedKeys keys(h);
  keys.Press("A").Press("BXDE").Press(kEnter);
  int size = 5;
  EXPECT_FALSE(h.Run([&] { practice::CheckGroups(h.app, "ABCDEFGHIJK", size, false); }));
  int sentRow = 0;
  int answerRow = 0;
  for (int row = 1; row <= 25; ++row) {
    if (h.RowText(row).find("This was sent:-") != std::string::npos) sentRow = row;
    if (h.RowText(row).find("This was your answer:-") != std::string::npos) answerRow = row;
  }
  ASSERT_NE(sentRow, 0) << h.Dump();
  EXPECT_LT(sentRow, answerRow) << h.Dump();

  Harness help;
  int row = 5;
  // row is passed by reference and ends just past the last row written, which bounds the page that
  // is read back.
  core::ShowHelpSection(help.app, core::HelpSection::kGroupPractice, row);
  std::string page;
  for (int r = 5; r < row; ++r) page += help.RowText(r) + "\n";
  EXPECT_NE(page.find("sent above your answer"), std::string::npos) << page;
}

}  // namespace
