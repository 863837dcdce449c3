// The menu bar and its pull-down lists over the trainer's menus.

#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;
using testing_support::SoundEvent;
namespace keys = platform::keys;

// Music string that ErrorSounds looks for; a key an open list cannot use is expected to play it
// exactly once, while the bar itself plays it never.
constexpr std::string_view kErrorSound = "MB L8 T240 o2 B2>C2E-1.";

// Gathers the six menu colours in the order ui::MenuColours takes them; the last slot is
// promptBack, which the title test reads as background 3 on every unhighlighted bar cell.
ui::MenuColours Colours(const core::App& app) {
  return {app.colours.menuFore,   app.colours.menuBack,    app.colours.menuHiFore,
          app.colours.menuHiBack, app.colours.menuHotFore, app.colours.promptBack};
}

// Outcome of one RunBar call, counted from 1 as on the screen.
struct Choice {
  // The value h.Run reports: true only when MenuBar came back before the scripted keys ran out.
  bool returned = false;
  int menu = 0;
  // Stays -1 only when the bar never returned, which tells an unfinished run apart from Escape,
  // where both fields become 0.
  int entry = -1;
};

// Runs the bar over the trainer's menus from a first title until it returns
// or the keys run dry. Titles and entries are counted from 1 here, as on the
// screen; 0 for none.
Choice RunBar(Harness& h, int firstMenu) {
  const std::vector<ui::Menu> menus = trainer::BarMenus();
  Choice choice;
  // Preset so that a run left waiting on an open list still reports the title it started from.
  choice.menu = firstMenu;
  choice.returned = h.Run([&] {
    // MenuBar takes a zero-based starting title, hence firstMenu - 1; '^' is the mark that the
    // labels put before each hot letter.
    const std::optional<ui::MenuChoice> chosen =
        ui::MenuBar(h.screen, h.keyboard, h.sound, menus, {'^', ui::Shadow::kBlack, Colours(h.app)},
                    static_cast<std::size_t>(firstMenu - 1));
    // Converts the zero-based choice back to screen counting; an empty optional, as after Escape,
    // gives 0 for both menu and entry.
    choice.menu = chosen ? static_cast<int>(chosen->menu) + 1 : 0;
    choice.entry = chosen ? static_cast<int>(chosen->entry) + 1 : 0;
  });
  return choice;
}

// Only music events equal to kErrorSound are counted; every other sound event is ignored.
int ErrorSounds(const Harness& h) {
  int count = 0;
  for (const auto& e : h.sound.events)
    count += (e.kind == SoundEvent::kMusic && e.music == kErrorSound) ? 1 : 0;
  return count;
}

// Starting on title 3 highlights Tests and leaves the other six in the normal bar colours.
TEST(MenuBar, DrawsTitlesAtTheirColumnsWithHotLettersAndTheCurrentHighlighted) {
  Harness h;
  RunBar(h, 3);
  std::string bar = "  Files   Practice   Tests   Examiner   Setup   Help   Quit";
  // Padded to the 80 columns that RowText returns, so the trailing blanks are compared too.
  bar.resize(80, ' ');
  EXPECT_EQ(h.RowText(2), bar);
  // Each pair is the column of a title's first letter and its number; col + 1 is also checked
  // because the highlight or bar colour covers the whole title, not only the hot letter.
  const std::pair<int, int> titles[] = {{3, 1}, {11, 2}, {22, 3}, {30, 4}, {41, 5}, {49, 6}, {56, 7}};
  for (const auto& [col, menu] : titles) {
    if (menu == 3) {
      EXPECT_EQ(h.Fore(2, col), 14);  // highlighted pair, hot letter too
      EXPECT_EQ(h.Back(2, col), 1);
      EXPECT_EQ(h.Back(2, col + 1), 1);
    } else {
      EXPECT_EQ(h.Fore(2, col), 14) << menu;  // hot letter on promptBack
      EXPECT_EQ(h.Back(2, col), 3) << menu;
      EXPECT_EQ(h.Fore(2, col + 1), 15) << menu;
      EXPECT_EQ(h.Back(2, col + 1), 3) << menu;
    }
  }
  // Column 80, far past Quit, still carries the bar background, so the bar is painted across the
  // full row.
  EXPECT_EQ(h.Back(2, 80), 3);
  EXPECT_FALSE(h.screen.CursorVisible());
}

// Each case opens one list with its hot letter from title 1 and checks the frame corners and the
// first entry; for Files, ten entries on rows 4..13 put the bottom edge on row 14, with the frame
// spanning columns 1..17.
TEST(MenuBar, ListGeometryOfEveryMenu) {
  struct Case {
    std::string key;
    int left, right, bottom;
    std::string firstLabel;
  };
  const Case cases[] = {
      {"F", 1, 17, 14, "List"},   {"P", 9, 27, 7, "Groups"},
      {"T", 20, 35, 8, "Random"}, {"E", 28, 44, 7, "New Password"},
      {"S", 39, 57, 9, "W.P.M."}, {"H", 47, 77, 13, "General and Getting Started"},
      {"Q", 54, 63, 6, "Quit"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Type(c.key);
    EXPECT_FALSE(RunBar(h, 1).returned);  // stopped with the list open
    EXPECT_EQ(h.CellAt(3, c.left).ch, 218) << c.key;
    EXPECT_EQ(h.CellAt(3, c.right).ch, 191) << c.key;
    EXPECT_EQ(h.CellAt(c.bottom, c.left).ch, 192) << c.key;
    EXPECT_EQ(h.CellAt(c.bottom, c.right).ch, 217) << c.key;
    // Below the frame, 219 is expected one row down and two columns to the right of the right
    // edge, but not two rows down, so the extra cells reach exactly one row past the frame.
    EXPECT_EQ(h.CellAt(c.bottom + 1, c.right + 2).ch, 219) << c.key;
    EXPECT_NE(h.CellAt(c.bottom + 2, c.right + 2).ch, 219) << c.key;
    // The label begins two columns in from the left edge, after the frame column and one padding
    // column.
    EXPECT_EQ(h.Text(4, c.left + 2, c.left + 1 + static_cast<int>(c.firstLabel.size())), c.firstLabel)
        << c.key;
    // The first entry is highlighted across the whole inside of the frame.
    EXPECT_EQ(h.Back(4, c.left + 1), 1) << c.key;
    EXPECT_EQ(h.Back(4, c.right - 1), 1) << c.key;
    // Row 5 holds the unhighlighted second entry, and the frame column itself never takes the
    // highlight.
    EXPECT_EQ(h.Back(5, c.right - 1), 3) << c.key;
    EXPECT_EQ(h.Back(5, c.right), 3) << c.key;
  }
}

// The first key opens a list and the second chooses in it; in Files both Type new (2) and Edit
// contents (4) use t, and 'ft' gives 4, so the later entry wins, while the capital cases give the
// same answers.
TEST(MenuBar, HotLettersChooseEntriesLaterEntryWinsAndCaseDoesNotMatter) {
  struct Case {
    std::string keys;
    int menu, entry;
  };
  const Case cases[] = {
      {"ft", 1, 4}, {"FT", 1, 4}, {"hq", 6, 9}, {"HQ", 6, 9}, {"tc", 3, 4}, {"fl", 1, 1},
      {"qr", 7, 2}, {"pg", 2, 1}, {"sS", 5, 5}, {"eo", 4, 3}, {"fn", 1, 9}, {"hl", 6, 2},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Type(c.keys);
    const Choice choice = RunBar(h, 1);
    EXPECT_TRUE(choice.returned) << c.keys;
    EXPECT_EQ(choice.menu, c.menu) << c.keys;
    EXPECT_EQ(choice.entry, c.entry) << c.keys;
  }
}

TEST(MenuBar, ArrowsOnTheBarWrapAndEnterOrDownOpen) {
  struct Case {
    int first;
    std::vector<testing_support::Keystrokes> keys;
    int menu, entry;
  };
  // Left from Files wraps to Quit (7), Right from Quit wraps to Files, and Home or End jump to 1
  // or 7; Enter or Down opens the current list with its first entry highlighted.
  const Case cases[] = {
      {1, {keys::kLeft, keys::kEnter, keys::kEnter}, 7, 1},
      {7, {keys::kRight, keys::kDown, keys::kEnter}, 1, 1},
      {3, {keys::kHome, keys::kEnter, keys::kDown, keys::kEnter}, 1, 2},
      {3, {keys::kEnd, keys::kEnter, keys::kDown, keys::kEnter}, 7, 2},
      {2, {keys::kUp, "9", keys::kEnter, keys::kEnter}, 2, 1},  // keys that mean nothing on the bar
      {8, {keys::kEnter, keys::kEnter}, 1, 1},                  // a title out of range: Files
  };
  for (const auto& c : cases) {
    Harness h;
    for (const auto& key : c.keys) h.Press(key);
    const Choice choice = RunBar(h, c.first);
    EXPECT_TRUE(choice.returned);
    EXPECT_EQ(choice.menu, c.menu) << c.first;
    EXPECT_EQ(choice.entry, c.entry) << c.first;
    // Keys the bar cannot use, such as Up or a digit, are passed over silently, unlike in an open
    // list.
    EXPECT_EQ(ErrorSounds(h), 0);
  }
}

// Files has ten entries, so Up from entry 1 wraps to 10 and Down from 10 wraps to 1, while Page
// Down and Page Up jump to the last and first entries like End and Home.
TEST(PullDownList, ArrowsWrapAndHomeEndPageKeysJump) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int entry;
  };
  const Case cases[] = {
      {{keys::kUp}, 10},
      {{keys::kEnd, keys::kDown}, 1},
      {{keys::kDown, keys::kDown}, 3},
      {{keys::kPageDown}, 10},
      {{keys::kEnd, keys::kPageUp}, 1},
      {{keys::kEnd, keys::kHome}, 1},
      {{keys::kEnd, keys::kUp}, 9},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Type("f");
    for (const auto& key : c.keys) h.Press(key);
    h.Press(keys::kEnter);
    const Choice choice = RunBar(h, 1);
    EXPECT_EQ(choice.menu, 1);
    EXPECT_EQ(choice.entry, c.entry);
  }
}

// Column 2 is the first cell inside the Files frame and column 16 the last, since the right edge
// is at 17; entry 1 sits on row 4 and entry 10 on row 13.
TEST(PullDownList, MovingTheHighlightRepaintsBothEntries) {
  Harness h;
  h.Type("f").Press(keys::kUp);
  RunBar(h, 1);
  // Entry 1 back in the normal pair with its hot letter, entry 10 highlighted.
  EXPECT_EQ(h.Back(4, 2), 3);
  EXPECT_EQ(h.Fore(4, 3), 14);
  EXPECT_EQ(h.Back(4, 3), 3);
  EXPECT_EQ(h.Fore(4, 4), 15);
  EXPECT_EQ(h.Text(13, 3, 6), "Quit");
  EXPECT_EQ(h.Back(13, 2), 1);
  EXPECT_EQ(h.Back(13, 16), 1);
  EXPECT_EQ(h.Fore(13, 3), 14);
}

// The reference screen comes from a separate harness that only opened Files, so a rejected key
// must leave all 25 rows exactly as they were with the list just opened.
TEST(PullDownList, KeysThatMeanNothingPlayTheErrorSoundAndChangeNothing) {
  for (const platform::Key key :
       {platform::Key('7'), keys::kTab, keys::kDel, platform::Key('z'), platform::Key('\xe9')}) {
    Harness h;
    h.Type("f");
    RunBar(h, 1);
    const platform::TextScreen before = h.screen;

    Harness after;
    after.Type("f").Press(key);
    RunBar(after, 1);
    EXPECT_EQ(ErrorSounds(after), 1);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(after.RowText(row), before.RowText(row)) << row;
    EXPECT_EQ(after.Back(4, 2), 1);  // still entry 1
  }
}

TEST(MenuBar, EscapeOnTheBarOrInAListReturnsNothingAndRestoresTheScreen) {
  for (const bool inList : {false, true}) {
    Harness h;
    // Fills rows 3..25 with a letter pattern in cycling colours, so any cell that the bar or a
    // list fails to put back shows up in the comparison.
    for (int row = 3; row <= 25; ++row) {
      h.screen.SetColour(static_cast<platform::Colour>(row % 16), static_cast<platform::Colour>(row % 8));
      h.screen.Locate(row, 1);
      for (int col = 1; col <= 80; ++col)
        h.screen.Print(std::string(1, static_cast<char>('A' + (row + col) % 26)));
    }
    const platform::TextScreen before = h.screen;
    // 'h' moves the bar to Help before opening its list, so the title left highlighted differs:
    // column 31 lies inside Examiner, column 50 inside Help.
    if (inList) h.Type("h");
    h.Press(keys::kEsc);
    const Choice choice = RunBar(h, 4);
    EXPECT_TRUE(choice.returned);
    EXPECT_EQ(choice.menu, 0);
    EXPECT_EQ(choice.entry, 0);
    for (int row = 3; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col)
        EXPECT_EQ(h.CellAt(row, col), before.CellAt(row, col)) << row << "," << col;
    }
    // The last title stays highlighted.
    EXPECT_EQ(h.Back(2, inList ? 50 : 31), 1) << inList;
  }
}

TEST(MenuBar, LeftAndRightInAListOpenTheNeighbouringListOverARestoredScreen) {
  Harness h;
  for (int row = 3; row <= 25; ++row) {
    h.screen.Locate(row, 1);
    h.screen.Print(std::string(80, static_cast<char>('a' + row % 26)));
  }
  const platform::TextScreen before = h.screen;
  // The area checked below, rows 3..15 and columns 1..19, covers the Files frame (up to row 14 and
  // column 17) and the cells just beyond it, all of which must be restored.
  h.Type("f").Press(keys::kLeft);  // Files -> Quit, wrapping
  RunBar(h, 1);
  EXPECT_EQ(h.CellAt(3, 54).ch, 218);
  EXPECT_EQ(h.Text(4, 56, 59), "Quit");
  EXPECT_EQ(h.Back(2, 57), 1);  // "Quit" highlighted on the bar
  EXPECT_EQ(h.Back(2, 4), 3);   // "Files" no longer
  // Nothing of the Files list is left: its cells are as they were.
  for (int row = 3; row <= 15; ++row) {
    for (int col = 1; col <= 19; ++col)
      EXPECT_EQ(h.CellAt(row, col), before.CellAt(row, col)) << row << "," << col;
  }

  Harness right;
  // From the Quit list, Right wraps to Files and again to Practice, whose list opens on entry 1;
  // Down then moves to entry 2.
  right.Type("q").Press(keys::kRight).Press(keys::kRight).Press(keys::kDown).Press(keys::kEnter);
  const Choice choice = RunBar(right, 1);
  EXPECT_EQ(choice.menu, 2);
  EXPECT_EQ(choice.entry, 2);
}

// Entries sit on rows 4..7, so the bottom edge falls on row 8, and only row 4 carries the
// highlight.
TEST(MenuBar, TestsListOffersFourEntriesHighlightOnTheFirst) {
  Harness h;
  h.Type("t");
  RunBar(h, 1);
  EXPECT_EQ(h.Text(4, 22, 27), "Random");
  EXPECT_EQ(h.Text(7, 22, 33), "R. A. Canada");
  EXPECT_EQ(h.CellAt(8, 20).ch, 192);
  EXPECT_EQ(h.Back(4, 21), 1);
  EXPECT_EQ(h.Back(7, 21), 3);
}

}  // namespace
