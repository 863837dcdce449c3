/*
 * Tests the menu bar in two ways: MenuBar run whole on the harness with queued keys, and the step
 * functions it is built from called directly. StepList, StepBar and StepBarAfterList each take hot
 * letters, a state and one key or list result and return the next state with flags for repainting,
 * errors, being done and the choice. Titles and entries are counted from 1 in the states, while a
 * MenuChoice counts from 0. PrintHotLabel is checked cell by cell for where the mark is hidden.
 */
#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/harness.h"

// The menu bar and its lists over the trainer's own menus are tested with the
// app, where those menus are.

namespace {

using testing_support::Harness;
namespace keys = platform::keys;

// The braced list fills MenuColours in the order of its fields: menu foreground and background,
// highlighted foreground and background, hot-letter foreground, then the prompt background.
ui::MenuColours Colours(const core::App& app) {
  return {app.colours.menuFore,   app.colours.menuBack,    app.colours.menuHiFore,
          app.colours.menuHiBack, app.colours.menuHotFore, app.colours.promptBack};
}

// The bar over menus of its caller's own: what it returns is the place of
// the chosen entry in them, counted from 0.
TEST(MenuBar, ReturnsThePlaceOfTheChosenEntryInTheMenusGiven) {
  // The caret marks each hot letter: A and B for the titles, O and T under Alpha, h under Beta.
  const std::vector<ui::Menu> menus = {{"^Alpha", {"^One", "^Two"}}, {"^Beta", {"T^hree"}}};
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    std::size_t first;
    std::optional<ui::MenuChoice> choice;
  };
  // The first field of each case is queued keys, the second the title highlighted at the start,
  // counted from 0. Enter then Enter opens that title's list and takes its first entry; "at" opens
  // Alpha and picks Two, giving {0, 1}.
  const Case cases[] = {
      {{"at"}, 0, ui::MenuChoice{0, 1}},
      {{"bh"}, 0, ui::MenuChoice{1, 0}},
      {{keys::kEnter, keys::kEnter}, 1, ui::MenuChoice{1, 0}},
      {{keys::kEnter, keys::kEnter}, 2, ui::MenuChoice{0, 0}},  // a first title out of range: the first
      {{keys::kEsc}, 1, std::nullopt},
      {{"a", keys::kEsc}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Harness h;
    for (const auto& key : c.keys) h.Press(key);
    // The value starts as a choice no case expects, so a run that never assigns it fails the
    // comparison.
    std::optional<ui::MenuChoice> choice = ui::MenuChoice{9, 9};
    EXPECT_TRUE(h.Run([&] {
      // The options give the hot-letter mark, the shadow under the lists and the colours.
      choice = ui::MenuBar(h.screen, h.keyboard, h.sound, menus, {'^', ui::Shadow::kBlack, Colours(h.app)},
                           c.first);
    })) << c.keys.size()
        << " keys from " << c.first;
    EXPECT_EQ(choice, c.choice) << c.keys.size() << " keys from " << c.first;
  }
}

// The label is printed from column 1, so in "Edi^t" the hot t lands in column 4. The expected
// cells are white on cyan with a yellow hot letter, or all yellow on blue when highlighted; the
// cell after the label must stay blank.
TEST(PrintHotLabel, MarkIsHiddenAndATrailingMarkPrintsNothing) {
  struct Case {
    std::string label;
    ui::LabelMode mode;
    std::string shown;
    int hotColumn;  // 0 for none
  };
  const Case cases[] = {
      {"Edi^t contents", ui::LabelMode::kNormal, "Edit contents", 4},
      {"Edi^t contents", ui::LabelMode::kHighlighted, "Edit contents", 0},
      {"plain", ui::LabelMode::kNormal, "plain", 0},
      {"end^", ui::LabelMode::kNormal, "end", 0},
  };
  for (const auto& c : cases) {
    Harness h;
    h.screen.Locate(10, 1);
    ui::PrintHotLabel(h.screen, c.label, Colours(h.app), '^', c.mode);
    EXPECT_EQ(h.Text(10, 1, static_cast<int>(c.shown.size()) + 1), c.shown + " ") << c.label;
    for (int col = 1; col <= static_cast<int>(c.shown.size()); ++col) {
      const bool hot = col == c.hotColumn;
      const bool highlighted = c.mode == ui::LabelMode::kHighlighted;
      const int fore = highlighted ? 14 : hot ? 14 : 15;
      const int back = highlighted ? 1 : 3;
      EXPECT_EQ(h.Fore(10, col), fore) << c.label << " " << col;
      EXPECT_EQ(h.Back(10, col), back) << c.label << " " << col;
    }
  }
}

TEST(StepList, KeysMoveTheHighlightCloseTheListOrMeanNothing) {
  // Entries: 1 A, 2 T, 3 none, 4 T, 5 Q.
  const std::string hot("AT\0TQ", 5);
  using ui::ListExit;
  struct Case {
    int selected;
    platform::Key key;
    int after;
    bool repaint, error;
    std::optional<ui::ListResult> result;
  };
  // Selections run from 1 to 5. Movement keys repaint even when the selection does not change;
  // Enter, Left, Right and Esc leave the list without repainting; a hot letter matches in either
  // case and both moves and chooses; any other key raises the error flag and changes nothing.
  const Case cases[] = {
      {1, keys::kUp, 5, true, false, std::nullopt},  // wraps to the last
      {5, keys::kDown, 1, true, false, std::nullopt},
      {3, keys::kUp, 2, true, false, std::nullopt},
      {3, keys::kHome, 1, true, false, std::nullopt},
      {3, keys::kPageUp, 1, true, false, std::nullopt},
      {3, keys::kEnd, 5, true, false, std::nullopt},
      {3, keys::kPageDown, 5, true, false, std::nullopt},
      {1, keys::kHome, 1, true, false, std::nullopt},  // repainted where it is
      {2, keys::kEnter, 2, false, false, ui::ListResult{ListExit::kChosen, 2}},
      {3, keys::kEnter, 3, false, false, ui::ListResult{ListExit::kChosen, 3}},  // no hot letter needed
      {2, keys::kLeft, 2, false, false, ui::ListResult{ListExit::kLeft}},
      {2, keys::kRight, 2, false, false, ui::ListResult{ListExit::kRight}},
      {2, keys::kEsc, 2, false, false, ui::ListResult{ListExit::kEscape}},
      {1, platform::Key('t'), 4, true, false, ui::ListResult{ListExit::kChosen, 4}},  // the later of two wins
      {1, platform::Key('T'), 4, true, false, ui::ListResult{ListExit::kChosen, 4}},
      {5, platform::Key('a'), 1, true, false, ui::ListResult{ListExit::kChosen, 1}},
      {2, platform::Key('z'), 2, false, true, std::nullopt},
      {2, platform::Key('7'), 2, false, true, std::nullopt},
      {2, platform::Key(' '), 2, false, true, std::nullopt},
      {2, keys::kTab, 2, false, true, std::nullopt},
      {2, keys::kDel, 2, false, true, std::nullopt},
      {2, platform::Key('\xe9'), 2, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    const ui::ListStep step = ui::StepList(hot, c.selected, c.key);
    // Labels each failure with the starting entry and the key.
    const std::string what = std::to_string(c.selected) + " key " + testing::PrintToString(c.key);
    EXPECT_EQ(step.selected, c.after) << what;
    EXPECT_EQ(step.repaint, c.repaint) << what;
    EXPECT_EQ(step.error, c.error) << what;
    EXPECT_EQ(step.result, c.result) << what;
  }
}

// Seven titles, counted from 1; the state's second field says whether the highlighted title's list
// is open. Enter, Down or a hot letter opens one, Left and Right wrap around, and keys with no
// meaning on the bar leave the state as it was.
TEST(StepBar, KeysMoveAlongTheTitlesOpenAListOrLeave) {
  const std::string hot = "FPTESHQ";
  struct Case {
    ui::MenuBarState state;
    platform::Key key;
    ui::MenuBarState after;
    bool done;
  };
  const Case cases[] = {
      {{1}, keys::kLeft, {7}, false},  // wraps to the last
      {{7}, keys::kRight, {1}, false},
      {{4}, keys::kLeft, {3}, false},
      {{3}, keys::kHome, {1}, false},
      {{3}, keys::kEnd, {7}, false},
      {{3}, keys::kEnter, {3, true}, false},
      {{3}, keys::kDown, {3, true}, false},
      {{1}, platform::Key('h'), {6, true}, false},
      {{1}, platform::Key('H'), {6, true}, false},
      {{6}, platform::Key('h'), {6, true}, false},
      {{2}, keys::kUp, {2}, false},  // keys that mean nothing on the bar
      {{2}, keys::kPageDown, {2}, false},
      {{2}, platform::Key('9'), {2}, false},
      {{2}, keys::kTab, {2}, false},
      {{5}, keys::kEsc, {5}, true},
  };
  for (const auto& c : cases) {
    const ui::MenuBarStep step = ui::StepBar(hot, c.state, c.key);
    const std::string what = std::to_string(c.state.current) + " key " + testing::PrintToString(c.key);
    EXPECT_EQ(step.done, c.done) << what;
    // Once done only the choice is compared, not the state.
    if (step.done) {
      EXPECT_EQ(step.choice, std::nullopt) << what;  // Esc chooses nothing
    } else {
      EXPECT_EQ(step.state, c.after) << what;
    }
  }
  // Of two titles sharing a letter the first wins.
  EXPECT_EQ(ui::StepBar("FTT", {1}, platform::Key('t')).state, (ui::MenuBarState{2, true}));
}

// Left and Right wrap over the seven titles and keep the list open; a chosen entry ends the bar
// with both numbers lowered by one, title 4 entry 3 becoming {3, 2}.
TEST(StepBarAfterList, LeftAndRightMoveTheOpenListAnEntryOrEscapeEndTheBar) {
  using ui::ListExit;
  struct Case {
    int current;
    ui::ListResult result;
    int after;
    bool done;
    std::optional<ui::MenuChoice> choice;  // indices from 0
  };
  const Case cases[] = {
      {1, {ListExit::kLeft}, 7, false, std::nullopt},
      {7, {ListExit::kRight}, 1, false, std::nullopt},
      {4, {ListExit::kRight}, 5, false, std::nullopt},
      {4, {ListExit::kChosen, 3}, 4, true, ui::MenuChoice{3, 2}},  // title 4, entry 3
      {4, {ListExit::kEscape}, 4, true, std::nullopt},             // the title stays highlighted
  };
  for (const auto& c : cases) {
    // Every case starts and, per the check below, ends with the list open.
    const ui::MenuBarStep step = ui::StepBarAfterList(7, {c.current, true}, c.result);
    EXPECT_EQ(step.state, (ui::MenuBarState{c.after, true})) << c.current;
    EXPECT_EQ(step.done, c.done) << c.current;
    EXPECT_EQ(step.choice, c.choice) << c.current;
  }
}

}  // namespace
