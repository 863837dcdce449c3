/*
 * Checks how exam texts are made and how the generated-test dialogs fill a TestPaper.
 * GroupTestText returns count groups of five symbols from one family, each followed by a space;
 * LongTestText returns six 600-character blocks that alternate letters and digits; FamilyOfLetter
 * maps a typed letter to a family. RunGeneratedTest takes a kind and asks whether to change
 * settings, then asks for a candidate name and, for random groups, a family and a count. It then
 * writes the candidate and the text into the paper and the name into the app. Dialog tests queue
 * their keys and expect Run to return false, because the pass stops waiting for a key once the
 * text is built.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exams/tests.h"
#include "morse/elements.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;
namespace keys = platform::keys;

// These are the symbol sets each family may draw from; the prosign family draws on all three.
const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kDigits = "0123456789";
const std::string kSigns = "?,./-!$=+_*";

// Checks the group layout: a space at every sixth place and only there.
void ExpectGroups(const std::string& text, const std::string& family, const std::string& what) {
  // Each group is five symbols and a space, so three groups make 18 characters, with spaces at
  // indexes 5, 11 and 17.
  ASSERT_EQ(text.size() % 6, 0u) << what;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i + 1) % 6 == 0) {
      EXPECT_EQ(text[i], ' ') << what << " at " << i;
    } else {
      // Every other place must hold a symbol of the family; a space there fails too, since no
      // family holds one.
      EXPECT_NE(family.find(text[i]), std::string::npos) << what << ": '" << text[i] << "' at " << i;
    }
  }
}

// Gives the distinct symbols used, with the separating space dropped.
std::set<char> SymbolsOf(const std::string& text) {
  std::set<char> symbols(text.begin(), text.end());
  symbols.erase(' ');
  return symbols;
}

using exams::Family;

struct GroupCase {
  Family family;
  int count;
  std::string symbols;
};

TEST(GroupTestText, GroupsOfFiveFromTheFamilyOnly) {
  const GroupCase cases[] = {
      {Family::kAlphanumeric, 10, kLetters + kDigits},
      {Family::kLetters, 1, kLetters},
      {Family::kDigits, 5, kDigits},
      {Family::kWithProsigns, 36, kLetters + kDigits + kSigns},
      {Family::kAlphanumeric, 999, kLetters + kDigits},
  };
  for (const GroupCase& c : cases) {
    Harness h;
    const std::string what = std::string(1, static_cast<char>(c.family)) + " x" + std::to_string(c.count);
    const std::string text = exams::GroupTestText(h.app, c.family, c.count);
    // The length is six characters per group, so 999 groups give 5994 characters.
    EXPECT_EQ(text.size(), static_cast<std::size_t>(6 * c.count)) << what;
    ExpectGroups(text, c.symbols, what);
  }
}

// A long test draws on the whole family: every symbol turns up, none of the
// code table's other symbols does.
TEST(GroupTestText, LargeTestsUseEverySymbolOfTheFamily) {
  const GroupCase cases[] = {
      {Family::kDigits, 999, kDigits},
      {Family::kLetters, 999, kLetters},
      {Family::kWithProsigns, 999, kLetters + kDigits + kSigns},
  };
  for (const GroupCase& c : cases) {
    Harness h;
    const std::string text = exams::GroupTestText(h.app, c.family, c.count);
    // Equal sets show that every symbol of the family appears and that nothing outside it does.
    EXPECT_EQ(SymbolsOf(text), SymbolsOf(c.symbols)) << static_cast<char>(c.family);
  }
}

// The pool is made of whole copies of the family (72 symbols for ten groups
// of A, not 60), so digits make up 10 of every 36 symbols drawn.
TEST(GroupTestText, EverySymbolOfTheFamilyIsEquallyLikely) {
  Harness h;
  int digits = 0;
  int symbols = 0;
  // 200 tests of ten groups of five symbols give the 10000 symbols asserted below.
  for (int test = 0; test < 200; ++test) {
    for (const char c : exams::GroupTestText(h.app, Family::kAlphanumeric, 10)) {
      if (c == ' ') continue;
      ++symbols;
      if (kDigits.find(c) != std::string::npos) ++digits;
    }
  }
  ASSERT_EQ(symbols, 10000);
  const double share = static_cast<double>(digits) / symbols;
  EXPECT_GT(share, 0.25);  // 10 / 36 = 0.278; a pool cut at 60 gives 0.167
  EXPECT_LT(share, 0.31);
}

TEST(GroupTestText, NothingForNoGroups) {
  Harness h;
  // Zero groups give an empty string, not a lone space.
  EXPECT_EQ(exams::GroupTestText(h.app, Family::kAlphanumeric, 0), "");
}

// The letters the candidate types and the command line takes, upper case only.
TEST(FamilyOfLetter, TheFourLettersAndNoOther) {
  // Only the four upper-case letters map to a family; lower case, other letters, space and NUL
  // give none.
  const std::pair<char, std::optional<Family>> cases[] = {
      {'A', Family::kAlphanumeric}, {'O', Family::kLetters}, {'N', Family::kDigits},
      {'I', Family::kWithProsigns}, {'X', std::nullopt},     {'a', std::nullopt},
      {' ', std::nullopt},          {'\0', std::nullopt},
  };
  for (const auto& [letter, family] : cases) EXPECT_EQ(exams::FamilyOfLetter(letter), family) << letter;
}

TEST(LongTestText, SixBlocksOfLettersAndDigitsThatDiffer) {
  Harness h;
  const std::string text = exams::LongTestText(h.app);
  // The text is six blocks of 100 groups, 600 characters each.
  ASSERT_EQ(text.size(), 3600u);
  std::string blocks[6];
  for (int b = 0; b < 6; ++b) {
    blocks[b] = text.substr(static_cast<std::size_t>(b) * 600, 600);
    // Even blocks (the first, third and fifth) hold letters, and odd blocks hold digits.
    ExpectGroups(blocks[b], b % 2 == 0 ? kLetters : kDigits, "block " + std::to_string(b + 1));
  }
  // Blocks of the same family are drawn separately, not copied.
  EXPECT_NE(blocks[0], blocks[2]);
  EXPECT_NE(blocks[0], blocks[4]);
  EXPECT_NE(blocks[2], blocks[4]);
  EXPECT_NE(blocks[1], blocks[3]);
  EXPECT_NE(blocks[1], blocks[5]);
  EXPECT_NE(blocks[3], blocks[5]);
}

TEST(LongTestText, TwoLongTestsDiffer) {
  Harness h;
  // Two calls give different texts, so the draw is not fixed from one call to the next.
  EXPECT_NE(exams::LongTestText(h.app), exams::LongTestText(h.app));
}

// The dialogs run until the test pass waits at its Auto Speed question.
class GeneratedTest : public ::testing::Test {
 protected:
  bool Run(int kind) {
    // Taking an int lets a test pass a kind outside the enum; as the tests below use them, 1 is
    // random groups, 2 the long test and 3 the Canada test.
    return h.Run([&] { exams::RunGeneratedTest(h.app, static_cast<exams::GeneratedTest>(kind), paper); });
  }
  Harness h;
  // Shared with the run: the dialog writes the candidate and the text into it.
  exams::TestPaper paper;
};

TEST_F(GeneratedTest, RandomTestAsksFamilyAndCount) {
  h.app.settings.codeBars = true;
  // n answers the changes question, and JOE is the candidate name.
  h.Type("n").Type("JOE").Press(keys::kEnter);
  h.Type("x").Type("n");              // not a family, then numeric only
  h.Type("0").Press(keys::kEnter);    // not a count
  // 2.6 rounds to 3 groups, so the paper holds 18 characters of digits.
  h.Type("2.6").Press(keys::kEnter);  // rounds to 3
  EXPECT_FALSE(Run(1));
  EXPECT_EQ(paper.candidate, "JOE");
  EXPECT_EQ(h.app.candidateName, "JOE");
  EXPECT_EQ(paper.text.size(), 18u) << h.Dump();
  ExpectGroups(paper.text, kDigits, "random test");
  // The random test turns code bars off.
  EXPECT_FALSE(h.app.settings.codeBars);
  // The summary shows the group count with one decimal and the speed, here 3.0 groups at 30 wpm.
  EXPECT_EQ(h.Text(10, 19, 33), "  3.0 at 30 wpm") << h.Dump();
}

TEST_F(GeneratedTest, CountMustFitTheField) {
  // A lower-case exponent gets through the numeric field.
  h.Type("n").Press(keys::kEsc).Type("a");
  h.Type("9e9").Press(keys::kEnter);
  h.Type("1").Press(keys::kEnter);
  EXPECT_FALSE(Run(1));
  // 9e9 is refused, and the 1 that follows makes one group of six characters.
  EXPECT_EQ(paper.text.size(), 6u);
}

TEST_F(GeneratedTest, EmptyNameConfirmedWithEscape) {
  paper.candidate = "EARLIER";
  h.Type("n").Press(keys::kEnter);
  EXPECT_FALSE(Run(1));
  // An empty name is not taken at once; the dialog waits for Esc to confirm it.
  EXPECT_EQ(h.Text(19, 6, 38), "Confirm NO Name by pressing <ESC>") << h.Dump();

  Harness again;
  again.app.candidateName = "EARLIER";
  exams::TestPaper earlier{"", "EARLIER", ""};
  // Enter gives the empty name and Esc confirms it; then o picks letters and 1 asks for one group.
  again.Type("n").Press(keys::kEnter).Press(keys::kEsc).Type("o").Type("1").Press(keys::kEnter);
  EXPECT_FALSE(
      again.Run([&] { exams::RunGeneratedTest(again.app, exams::GeneratedTest::kRandomGroups, earlier); }));
  // Confirming no name clears both the paper's earlier candidate and the app's name.
  EXPECT_EQ(earlier.candidate, "");
  EXPECT_EQ(again.app.candidateName, "");
  ExpectGroups(earlier.text, kLetters, "unnamed test");
}

TEST_F(GeneratedTest, EscapeAtTheChangesQuestionSendsNothing) {
  paper.text = "OLD TEST";
  h.Press(keys::kEsc);
  // Esc at the first question ends the run at once: nothing is sent, the paper's text is cleared
  // and rows 3 to 23 are blanked.
  EXPECT_TRUE(Run(1));
  EXPECT_TRUE(h.sound.events.empty());
  EXPECT_EQ(paper.text, "");
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
}

TEST_F(GeneratedTest, UnknownKindReturnsAtOnce) {
  h.app.settings.codeBars = true;
  EXPECT_TRUE(Run(7));
  // Returning before any dialog leaves code bars on, unlike the random test above.
  EXPECT_TRUE(h.app.settings.codeBars);
}

TEST_F(GeneratedTest, CanadaIs36ProsignGroupsAt12EvenAfterASpeedChange) {
  // Y: the temporary setup, speed 25, then leave it from its last row.
  h.Type("y").Type("25").Press(keys::kUp).Press(keys::kEnter);
  h.Type("n").Type("ANN").Press(keys::kEnter);
  EXPECT_FALSE(Run(3));
  // The Canada test ends at 12 wpm despite the 25 typed in the setup.
  EXPECT_EQ(h.app.settings.wpm, 12);
  // The dit length is recomputed for 12 wpm as well, not only the stored speed.
  EXPECT_FLOAT_EQ(static_cast<float>(morse::TimingFor(h.app.settings).dit.Count()),
                  morse::TimingFactor(h.app.settings.calibration) / 12.0f);
  // 36 groups of six characters make 216 characters.
  EXPECT_EQ(paper.text.size(), 216u) << h.Dump();
  ExpectGroups(paper.text, kLetters + kDigits + kSigns, "Canada");
  EXPECT_EQ(h.Text(10, 19, 33), " 36.0 at 12 wpm") << h.Dump();
}

TEST_F(GeneratedTest, LongTestSendsItsBlocksInMode4) {
  h.Type(" ");  // the introduction's any-key message
  h.Type("n").Press(keys::kEnter).Press(keys::kEsc);
  EXPECT_FALSE(Run(2));
  // 3600 characters, shown in the summary as 600.0 groups at 30 wpm.
  EXPECT_EQ(paper.text.size(), 3600u);
  EXPECT_EQ(h.Text(10, 19, 33), "600.0 at 30 wpm") << h.Dump();
}

}  // namespace
