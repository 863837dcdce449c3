/*
 * Tests TextScreen, a grid of character cells with a cursor, a print area that bounds scrolling
 * and Cls, per-cell colour attributes, a 40- or 80-column width and a Version counter. Each test
 * starts from a fresh default screen of 25 rows by 80 columns, addressed from 1. The tests check
 * that out-of-range positions, colours and areas throw RuntimeError, and that each visible change
 * raises the version.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace {

using platform::TextScreen;

// Area rows 3-5 get "one", "two" and "three", and each PrintLine moves down a row. The line end
// after "three" on row 5 scrolls only rows 3-5: "one" is dropped, "two" and "three" move up, and
// "four" goes on the emptied row 5. The header on row 1 stays put.
TEST(TextScreen, LineEndOnPrintAreaBottomScrollsOnlyTheArea) {
  TextScreen screen;
  screen.Locate(1, 1);
  screen.Print("header");
  screen.SetPrintArea(3, 5);
  screen.Locate(3, 1);
  screen.PrintLine("one");
  screen.PrintLine("two");
  screen.PrintLine("three");
  screen.Print("four");
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "header");
  // RowText gives the full row, so the text after the word shows as blank-filled cells.
  EXPECT_EQ(screen.RowText(3).substr(0, 5), "two  ");
  EXPECT_EQ(screen.RowText(4).substr(0, 5), "three");
  EXPECT_EQ(screen.RowText(5).substr(0, 5), "four ");
}

// Filling row 25 through column 80 leaves the cursor on row 25 with no scroll. A wrap from row 24
// col 80 only moves down, so 'b' lands at row 25 col 1.
TEST(TextScreen, PrintingTheLastColumnDoesNotScrollUntilMoreFollows) {
  TextScreen screen;
  screen.Locate(25, 1);
  screen.Print(std::string(80, 'x'));
  EXPECT_EQ(screen.CursorRow(), 25);
  screen.Locate(24, 80);
  screen.Print("ab");
  EXPECT_EQ(screen.RowText(25)[0], 'b');
}

// The blink flag and the background are held apart from the foreground in one attribute, and
// AttrFore, AttrBack and AttrBlink take each part back out.
TEST(TextScreen, AttributesCarryBlinkAndBackgroundModuloEight) {
  TextScreen screen;
  screen.SetColour(platform::Blinking(platform::Colour::kLightGrey), platform::Colour::kLightBlue);
  screen.Locate(1, 1);
  screen.Print("x");
  const auto cell = screen.CellAt(1, 1);
  EXPECT_EQ(platform::AttrFore(cell.attr), 7);
  EXPECT_EQ(platform::AttrBack(cell.attr), 1);
  EXPECT_TRUE(platform::AttrBlink(cell.attr));
}

// Rows 0 and 26 and columns 0 and 81 all fall just outside 25x80. ADD_FAILURE fires only if Locate
// returns instead of throwing.
TEST(TextScreen, PositionsOffTheScreenAreIllegalFunctionCalls) {
  TextScreen screen;
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}}) {
    try {
      screen.Locate(row, col);
      ADD_FAILURE() << row << "," << col;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.Number(), platform::ErrorNumber::kIllegalFunctionCall);
    }
  }
  // At width 40, column 41 becomes off the screen.
  screen.SetWidth(40);
  EXPECT_THROW(screen.Locate(1, 41), platform::RuntimeError);
}

// Switching width clears the screen in the current background (checked at the new last cell
// 25,40), homes the cursor and widens the print area back to rows 1-25. A width of 60 is refused.
TEST(TextScreen, ModeSwitchClearsHomesAndResetsThePrintArea) {
  TextScreen screen;
  screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlue);
  screen.Locate(10, 10);
  screen.Print("text");
  screen.SetPrintArea(3, 20);
  screen.SetWidth(40);
  EXPECT_EQ(screen.Cols(), 40);
  EXPECT_EQ(screen.RowText(10), std::string(40, ' '));
  EXPECT_EQ(platform::AttrBack(screen.CellAt(25, 40).attr), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.AreaTop(), 1);
  EXPECT_EQ(screen.AreaBottom(), 25);
  EXPECT_THROW(screen.SetWidth(60), platform::RuntimeError);
}

// 'a' goes in column 39 and 'b' in column 40, then 'c' wraps to row 6. substr(38) starts at column
// 39, the second-last column, so it is "ab".
TEST(TextScreen, FortyColumnLinesWrapAtColumnForty) {
  TextScreen screen;
  screen.SetWidth(40);
  screen.Locate(5, 39);
  screen.Print("abc");
  EXPECT_EQ(screen.RowText(5).substr(38), "ab");
  EXPECT_EQ(screen.RowText(6)[0], 'c');
  EXPECT_EQ(screen.RowText(6).size(), 40u);
}

// Column 1 of every row is marked first, so the rows that Cls leaves alone can be seen. Cls blanks
// only rows 3-23, fills them with the cyan background out to column 80, and puts the cursor at the
// area's top-left.
TEST(TextScreen, ClsClearsOnlyThePrintAreaInTheCurrentColours) {
  TextScreen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.Locate(row, 1);
    screen.Print("x");
  }
  screen.SetPrintArea(3, 23);
  screen.SetColour(platform::Colour::kWhite, platform::Colour::kCyan);
  screen.Cls();
  EXPECT_EQ(screen.RowText(2)[0], 'x');
  EXPECT_EQ(screen.RowText(24)[0], 'x');
  for (int row : {3, 12, 23}) {
    EXPECT_EQ(screen.RowText(row)[0], ' ') << row;
    EXPECT_EQ(platform::AttrBack(screen.CellAt(row, 80).attr), 3) << row;
  }
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorCol(), 1);
}

// With the cursor on the area's last row, NewLine scrolls rows 3-4. The row it brings in is blank
// with the yellow-on-red attribute. Row 5, outside the area, keeps the default cell.
TEST(TextScreen, ScrolledInLineTakesTheCurrentColours) {
  TextScreen screen;
  screen.SetPrintArea(3, 4);
  screen.Locate(4, 1);
  screen.SetColour(platform::Colour::kYellow, platform::Colour::kRed);
  screen.NewLine();
  EXPECT_EQ(screen.CellAt(4, 1), (platform::Cell{' ', platform::MakeAttr(14, 4)}));
  EXPECT_EQ(screen.CellAt(5, 1), platform::Cell{});
}

// Row 25 lies below area 3-5, so ending a line there neither scrolls the area nor moves the cursor
// off row 25.
TEST(TextScreen, LineEndsBelowThePrintAreaDoNotScrollIt) {
  TextScreen screen;
  screen.SetPrintArea(3, 5);
  screen.Locate(3, 1);
  screen.Print("kept");
  screen.Locate(25, 1);
  screen.PrintLine("prompt");
  EXPECT_EQ(screen.RowText(3).substr(0, 4), "kept");
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "prompt");
  EXPECT_EQ(screen.CursorRow(), 25);
}

// A top of 0, a top after the bottom and a bottom of 26 are each refused.
TEST(TextScreen, BadColoursAndAreasAreIllegalFunctionCalls) {
  TextScreen screen;
  EXPECT_THROW(screen.SetColour(static_cast<platform::Colour>(32), platform::Colour::kBlack),
               platform::RuntimeError);
  EXPECT_THROW(screen.SetColour(static_cast<platform::Colour>(-1), platform::Colour::kBlack),
               platform::RuntimeError);
  EXPECT_THROW(screen.SetPrintArea(0, 5), platform::RuntimeError);
  EXPECT_THROW(screen.SetPrintArea(6, 5), platform::RuntimeError);
  EXPECT_THROW(screen.SetPrintArea(1, 26), platform::RuntimeError);
  // The white background is not stored as given, since Back() reads kLightGrey.
  screen.SetColour(platform::Colour::kWhite, platform::Colour::kWhite);
  EXPECT_EQ(screen.Back(), platform::Colour::kLightGrey);
}

// The renderer only redraws when the version moves, so every visible change
// must move it.
TEST(TextScreen, EveryVisibleChangeMovesTheVersion) {
  TextScreen screen;
  // Each lambda captures the same screen by reference and they run in order, so each change acts
  // on the state the one before it left.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"Print", [&] { screen.Print("a"); }},
      {"NewLine", [&] { screen.NewLine(); }},
      {"Locate", [&] { screen.Locate(3, 3); }},
      {"ShowCursor", [&] { screen.ShowCursor(true); }},
      {"Cls", [&] { screen.Cls(); }},
      {"SetCell",
       [&] {
         screen.SetCell(2, 2, platform::Cell{'z', 0x1F});
       }},
      {"SetWidth", [&] { screen.SetWidth(40); }},
      {"SetPrintArea", [&] { screen.SetPrintArea(2, 4); }},
  };
  for (const auto& [name, change] : changes) {
    const auto before = screen.Version();
    change();
    // The test needs a strict increase. A change that left Version unmoved would fail under its
    // name.
    EXPECT_GT(screen.Version(), before) << name;
  }
}

}  // namespace
