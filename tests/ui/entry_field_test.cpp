/*
 * Runs the entry field through the test harness: keys are queued on the harness keyboard first,
 * the read runs inside Run, and the screen cells, colours and cursor are checked afterwards. The
 * table covers what each mode accepts, the length limit and Backspace; the other tests cover
 * painting, the zero position, initial text, masking and Esc. The tests expect Run to report true
 * when Enter ends the read and false when the queued keys run out first, so tests without Enter
 * see the field mid-entry.
 */
#include "ui/entry_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::keys::kBackspace;
using platform::keys::kEnter;
using platform::keys::kEsc;
using testing_support::Harness;

// The field on the harness's screen and keyboard, over the scheme's background.
std::optional<std::string> Read(Harness& h, ui::FieldPosition at, ui::EntryMode mode, int maxLength,
                                std::string_view initial = {}) {
  // The scheme's screen background is passed so the field has it for the cells around it; the
  // tests compare those cells with that colour reduced to its low three bits.
  return ui::ReadPassword(h.screen, h.keyboard, h.app.colours.screenBack, at, mode, maxLength, initial);
}

struct EntryCase {
  const char* name;
  ui::EntryMode mode;
  int maxLength;
  std::vector<testing_support::Keystrokes> keys;  // Enter is appended
  std::string expected;
};

class EntryModes : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryModes, ReturnsTheAcceptedKeys) {
  const EntryCase& c = GetParam();
  Harness h;
  for (const auto& key : c.keys) h.Press(key);
  h.Press(kEnter);
  std::optional<std::string> result;
  ASSERT_TRUE(h.Run([&] { result = Read(h, {10, 5}, c.mode, c.maxLength); }));
  EXPECT_EQ(result, c.expected);
  // Columns 5 to 4 plus the length, inclusive, cover exactly the expected text: with "1a2" that is
  // columns 5 to 7, and for the empty case the range is empty.
  EXPECT_EQ(h.Text(10, 5, 4 + static_cast<int>(c.expected.size())), c.expected);
}

const platform::Key kUpKey = platform::keys::kUp;

// Each case's name becomes its test name through the lambda at the end. Numbers mode keeps
// lowercase, minus and point but drops capitals, blank and slash; letters mode keeps slash and
// blank but drops digits, plus, minus and point.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryModes,
    ::testing::Values(
        EntryCase{"NumbersKeepLowerCase", ui::EntryMode::kNumbers, 3, {"1", "a", "2"}, "1a2"},
        EntryCase{"NumbersRefuseCapitals", ui::EntryMode::kNumbers, 3, {"1", "A", "2"}, "12"},
        EntryCase{"NumbersRefuseBlankAndSlash", ui::EntryMode::kNumbers, 5, {"1", " ", "/", "-", "."}, "1-."},
        EntryCase{"LettersRefuseDigitsAndSigns",
                  ui::EntryMode::kLetters,
                  10,
                  {"a", "1", "+", "-", ".", "/", " ", "B"},
                  "a/ B"},
        EntryCase{
            "MixedTakesEverything", ui::EntryMode::kMixed, 10, {"A", "1", "+", " ", "/", "z"}, "A1+ /z"},
        EntryCase{"OtherModeIsMixed", ui::EntryMode::kMixed, 10, {"A", "1", "."}, "A1."},
        EntryCase{
            "ExtendedKeysIgnored", ui::EntryMode::kMixed, 10, {"a", kUpKey, platform::keys::kDel, "b"}, "ab"},
        EntryCase{"FullFieldDropsKeys", ui::EntryMode::kMixed, 3, {"a", "b", "c", "d", "e"}, "abc"},
        EntryCase{
            "BackspaceMakesRoom", ui::EntryMode::kMixed, 3, {"a", "b", "c", "d", kBackspace, "e"}, "abe"},
        EntryCase{
            "BackspaceOnEmptyDoesNothing", ui::EntryMode::kMixed, 3, {kBackspace, kBackspace, "x"}, "x"},
        EntryCase{"EnterOnEmptyIsEmpty", ui::EntryMode::kMixed, 8, {}, ""},
        EntryCase{"LettersStayAsTyped", ui::EntryMode::kMixed, 8, {"a", "B", "c"}, "aBc"}),
    [](const auto& param) { return std::string(param.param.name); });

// With no Enter the read is still waiting: six cells from column 30 in grey on black, the cursor
// visible at column 32 just after "ab", and column 36 in the screen background again.
TEST(EntryField, PaintsTheFieldInGreyOnBlackAtTheGivenCell) {
  Harness h;
  h.screen.Cls();
  h.Type("ab");
  ASSERT_FALSE(h.Run([&] { Read(h, {12, 30}, ui::EntryMode::kMixed, 6); }));
  EXPECT_EQ(h.Text(12, 30, 35), "ab    ");
  for (int c = 30; c <= 35; ++c) {
    EXPECT_EQ(h.Fore(12, c), 7);
    EXPECT_EQ(h.Back(12, c), 0);
  }
  EXPECT_EQ(h.Back(12, 36), static_cast<int>(h.app.colours.screenBack) % 8);
  EXPECT_EQ(h.screen.CursorCol(), 32);
  EXPECT_TRUE(h.screen.CursorVisible());
}

// A default position starts the field where the cursor already stands; column 48 shows that the
// field stops after its four cells.
TEST(EntryField, ZeroPositionMeansTheCursor) {
  Harness h;
  h.screen.Cls();
  h.screen.Locate(7, 44);
  h.Type("q").Press(kEnter);
  ASSERT_TRUE(h.Run([&] { Read(h, {}, ui::EntryMode::kMixed, 4); }));
  EXPECT_EQ(h.Text(7, 44, 47), "q   ");
  EXPECT_EQ(h.Back(7, 47), 0);  // the field's four cells start at the cursor
  EXPECT_EQ(h.Back(7, 48), static_cast<int>(h.app.colours.screenBack) % 8);
}

// The initial text is shown and editable: Backspace removes its c before X is typed.
TEST(EntryField, InitialTextIsEditable) {
  Harness h;
  h.Press(kBackspace).Type("X").Press(kEnter);
  const std::string initial = "abc";
  std::optional<std::string> result;
  ASSERT_TRUE(h.Run([&] { result = Read(h, {5, 10}, ui::EntryMode::kMixed, 8, initial); }));
  EXPECT_EQ(result, "abX");
  EXPECT_EQ(h.Text(5, 10, 17), "abX     ");
}

// None of the three initial texts reaches the result; the message gives the first byte's code when
// a case fails.
TEST(EntryField, InitialTextStartingWithAControlCharacterIsIgnored) {
  for (const std::string& initial0 : {std::string("\x1b"), std::string("\x07old"), std::string("\x7eold")}) {
    Harness h;
    h.Type("n").Press(kEnter);
    std::optional<std::string> result;
    ASSERT_TRUE(h.Run([&] { result = Read(h, {5, 10}, ui::EntryMode::kMixed, 8, initial0); }));
    EXPECT_EQ(result, "n") << "initial code " << static_cast<int>(initial0[0]);
  }
}

TEST(EntryField, MaskedEntryShowsStarsAndIgnoresTheInitialText) {
  Harness h;
  h.Type("abc");
  ASSERT_FALSE(h.Run([&] { Read(h, {17, 34}, ui::EntryMode::kMasked, 8, "old"); }));
  EXPECT_EQ(h.Text(17, 34, 41), "***     ");
}

// After Enter the masked field is repainted in grey on the screen background, and the cursor is
// hidden at the start of the next row.
TEST(EntryField, MaskedFinishIsThreeStarsFiveBlanksAndANewLine) {
  Harness h;
  h.Type("abc").Press(kEnter);
  std::optional<std::string> result;
  ASSERT_TRUE(h.Run([&] { result = Read(h, {17, 34}, ui::EntryMode::kMasked, 8); }));
  EXPECT_EQ(result, "abc");
  EXPECT_EQ(h.Text(17, 34, 41), "***     ");
  for (int c = 34; c <= 41; ++c) {
    EXPECT_EQ(h.Fore(17, c), 7);
    EXPECT_EQ(h.Back(17, c), static_cast<int>(h.app.colours.screenBack) % 8);
  }
  EXPECT_EQ(h.screen.CursorRow(), 18);
  EXPECT_EQ(h.screen.CursorCol(), 1);
  EXPECT_FALSE(h.screen.CursorVisible());
}

// Eight keys fill the field and hide the cursor. In the second run the ninth key is dropped,
// Backspace removes the 8 and x takes its place.
TEST(EntryField, FullMaskedFieldRefusesANinthCharacterUntilBackspace) {
  Harness h;
  h.Type("12345678");
  ASSERT_FALSE(h.Run([&] { Read(h, {3, 1}, ui::EntryMode::kMasked, 8); }));
  EXPECT_EQ(h.Text(3, 1, 9), "******** ");
  EXPECT_FALSE(h.screen.CursorVisible());

  Harness h2;
  h2.Type("123456789").Press(kBackspace).Type("x").Press(kEnter);
  std::optional<std::string> result;
  ASSERT_TRUE(h2.Run([&] { result = Read(h2, {3, 1}, ui::EntryMode::kMasked, 8); }));
  EXPECT_EQ(result, "1234567x");
}

// Esc ends the read with no result: the typed cells keep their black background, the colours are
// left yellow on the screen background and c, d and Enter stay queued.
TEST(EntryField, EscCancelsAtOnceWithoutRepainting) {
  Harness h;
  h.Type("ab").Press(kEsc).Type("cd").Press(kEnter);
  std::optional<std::string> result = "not run";
  ASSERT_TRUE(h.Run([&] { result = Read(h, {8, 20}, ui::EntryMode::kMixed, 8); }));
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(h.Text(8, 20, 21), "ab");
  EXPECT_EQ(h.Back(8, 20), 0);
  EXPECT_EQ(h.screen.Fore(), platform::Colour::kYellow);
  EXPECT_EQ(h.screen.Back(), platform::AsBackground(h.app.colours.screenBack));
  EXPECT_FALSE(h.screen.CursorVisible());
  EXPECT_EQ(h.keyboard.Pending(), 3u);  // the keys after Esc are left alone
}

// The cursor stays on the blanked cell, column 22, where the next key would go.
TEST(EntryField, BackspaceBlanksTheCellAndLeavesTheCursorOnIt) {
  Harness h;
  h.Type("abc").Press(kBackspace);
  ASSERT_FALSE(h.Run([&] { Read(h, {8, 20}, ui::EntryMode::kMixed, 8); }));
  EXPECT_EQ(h.Text(8, 20, 22), "ab ");
  EXPECT_EQ(h.screen.CursorCol(), 22);
}

}  // namespace
