/*
 * Tests the copy checker, each case on a fresh Harness so that screen, keyboard and app state
 * never carry over. NormaliseCopy turns typed copy into single symbol characters, and for an
 * unrecognised symbol it opens a retype dialog on rows 20 to 22, which the harness answers with
 * keys queued in advance. DisplayForm maps symbols back to bracketed prosign forms. ShowScore
 * prints the counts and a rounded-down percentage. CompareByPosition pairs each sent character
 * with the copy at the same index.
 */
#include "morse/copy_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using testing_support::Harness;

// Bracketed prosigns, the double quote and Enter each become one symbol character, and letters are
// upper-cased. A string already in symbol form passes through unchanged. Only the Backspace and
// Escape cases end other than kConverted, and their symbols then hold just that control character:
// the Escape case drops both the "A" before it and the "B" after it.
TEST(NormaliseCopy, TurnsTypedFormsIntoSymbolCharacters) {
  struct Case {
    std::string typed;
    std::string symbols;
    morse::CopyEnd end = morse::CopyEnd::kConverted;
  };
  const Case cases[] = {
      {"[ar]", "+"},
      {"\"", "'"},
      {"[SOS]X", "*X"},
      {kEnter.Text(), "!"},
      {"[kn][err][as][bt][sk][ka]", "(!$=_%"},
      {"a b", "A B"},
      {"+$=*_%('!", "+$=*_%('!"},
      {"AB\b", "\b", morse::CopyEnd::kBackspace},  // a Backspace drops what came before it
      {"A\x1b"
       "B",
       "\x1b", morse::CopyEnd::kEscape},
      {"", ""},
  };
  for (const Case& c : cases) {
    Harness h;
    const morse::Copy copy = morse::NormaliseCopy(h.app, c.typed);
    EXPECT_EQ(copy.symbols, c.symbols) << c.typed;
    EXPECT_EQ(copy.end, c.end) << c.typed;
    EXPECT_EQ(h.keyboard.Pending(), 0u);
  }
}

// With no key queued, Run reports false, so the dialog is checked as it stands, waiting for an
// answer. Its row 20 text overwrites the "old" left there.
TEST(NormaliseCopy, AnInvalidSymbolAsksForARetype) {
  Harness h;
  h.screen.Locate(20, 1);
  h.screen.Print("old");
  EXPECT_FALSE(h.Run([&] { morse::NormaliseCopy(h.app, "&"); }));
  EXPECT_EQ(h.Text(20, 1, 60), std::string(9, ' ') + "& invalid. 'Score' = Wrong [Err] unless you.....   ");
  EXPECT_EQ(h.Text(21, 10, 28), "Press <R> to Retype");
  // The message is drawn in colour 15, and the screen's current foreground is back to light grey
  // afterwards.
  EXPECT_EQ(h.Fore(20, 10), 15);
  EXPECT_EQ(h.app.screen.Fore(), platform::Colour::kLightGrey);
}

// "n", Escape and a space each put the error sign in place of the bad candidate; in "A&B" only the
// "&" is replaced. "r" or "R" starts a retype that Enter ends. A retype that is invalid again
// reopens the dialog, and there "N" gives the error sign.
TEST(NormaliseCopy, TheDialogGivesTheErrorSignOrTheRetypedSymbol) {
  struct Case {
    std::string typed;
    std::string keys;
    std::string symbols;
  };
  const Case cases[] = {
      {"&", "n", "!"},           {"&", "\x1b", "!"},
      {"A&B", " ", "A!B"},       {"&", "r[KN\r", "("},  // the closing bracket is added
      {"&", "Rk\r", "K"},        {"&", "rxy\rN", "!"},  // a retyped line is one candidate: invalid again
      {"[XYZ]", "r[ar]\r", "+"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Type(c.keys);
    std::string symbols;
    ASSERT_TRUE(h.Run([&] { symbols = morse::NormaliseCopy(h.app, c.typed).symbols; }))
        << c.typed << " " << c.keys;
    EXPECT_EQ(symbols, c.symbols) << c.typed << " " << c.keys;
    // Rows 20 to 22 are blank again once the dialog closes.
    for (int row = 20; row <= 22; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << "row " << row;
  }
}

TEST(DisplayForm, ShowsProsignsBracketedAndTheQuotationMark) {
  // Lower case is upper-cased, and digits and spaces pass through unchanged.
  EXPECT_EQ(morse::DisplayForm("+*'"), "[AR][SOS]\"");
  EXPECT_EQ(morse::DisplayForm("a!$=_%(B 1"), "A[ERR][AS][BT][SK][KA][KN]B 1");
}

// The total is correct plus wrong, so repeats are not counted in it: 20 of 25 gives 80, 2 of 3
// gives 66 (rounded down), and nothing sent gives 0. The repeats clause appears only when there
// are repeats.
TEST(ShowScore, PrintsCountsAndTheRoundedDownScore) {
  struct Case {
    morse::ScoreCounts counts;
    std::string line21;
    std::string line22;
  };
  const Case cases[] = {
      {{20, 3, 2},
       "Out of 25 symbols sent, 20 were correct first time, 3 were wrong.",
       "Score = 80 % correct, with 2 requests for repeats."},
      {{0, 0, 0}, "Out of 0 symbols sent, 0 were correct first time, 0 were wrong.", "Score = 0 % correct"},
      {{2, 1, 0}, "Out of 3 symbols sent, 2 were correct first time, 1 were wrong.", "Score = 66 % correct"},
      {{0, 4, 1},
       "Out of 5 symbols sent, 0 were correct first time, 4 were wrong.",
       "Score = 0 % correct, with 1 requests for repeats."},
  };
  for (const Case& c : cases) {
    Harness h;
    h.screen.Locate(22, 1);
    h.screen.Print(std::string(80, 'x'));
    morse::ShowScore(h.app, c.counts);
    // Each line starts at column 10 and the row is padded to 80 columns, which wipes the x's
    // printed beforehand.
    EXPECT_EQ(h.RowText(21), std::string(9, ' ') + c.line21 + std::string(71 - c.line21.size(), ' '));
    EXPECT_EQ(h.RowText(22), std::string(9, ' ') + c.line22 + std::string(71 - c.line22.size(), ' '));
  }
}

// Positions are compared by index only, with no realignment, so one dropped character makes every
// later position wrong. Every outcome has zero repeats and no response time.
TEST(CompareByPosition, GivesEachSentCharacterTheCopyAtItsPosition) {
  struct Case {
    const char* name;
    std::string sent;
    std::string copied;
    std::string typed;  // per position, '~' where nothing was copied
    std::vector<bool> right;
  };
  const Case cases[] = {
      {"all right", "AB C", "AB C", "AB C", {true, true, true, true}},
      {"a wrong one", "ABC", "AXC", "AXC", {true, false, true}},
      {"a short copy leaves the rest untyped", "ABC", "A", "A~~", {true, false, false}},
      {"a long copy: extra characters are no outcomes", "AB", "ABCD", "AB", {true, true}},
      {"a dropped character shifts everything after it", "ABC", "BC", "BC~", {false, false, false}},
      {"nothing sent", "", "AB", "", {}},
  };
  for (const Case& c : cases) {
    const std::vector<morse::CharacterOutcome> outcomes = morse::CompareByPosition(c.sent, c.copied);
    ASSERT_EQ(outcomes.size(), c.sent.size()) << c.name;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      EXPECT_EQ(outcomes[i].symbol, c.sent[i]) << c.name << " at " << i;
      EXPECT_EQ(outcomes[i].typed, c.typed[i] == '~' ? "" : std::string(1, c.typed[i]))
          << c.name << " at " << i;
      EXPECT_EQ(outcomes[i].firstTry, c.right[i]) << c.name << " at " << i;
      EXPECT_EQ(outcomes[i].repeats, 0) << c.name;
      EXPECT_FALSE(outcomes[i].responseSeconds.has_value()) << c.name;
    }
  }
}

}  // namespace
