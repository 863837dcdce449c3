#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace {

using platform::TextScreen;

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
  EXPECT_EQ(screen.RowText(3).substr(0, 5), "two  ");
  EXPECT_EQ(screen.RowText(4).substr(0, 5), "three");
  EXPECT_EQ(screen.RowText(5).substr(0, 5), "four ");
}

TEST(TextScreen, PrintingTheLastColumnDoesNotScrollUntilMoreFollows) {
  TextScreen screen;
  screen.Locate(25, 1);
  screen.Print(std::string(80, 'x'));
  EXPECT_EQ(screen.CursorRow(), 25);
  screen.Locate(24, 80);
  screen.Print("ab");
  EXPECT_EQ(screen.RowText(25)[0], 'b');
}

TEST(TextScreen, AttributesCarryBlinkAndBackgroundModuloEight) {
  TextScreen screen;
  screen.SetColour(23, 9);
  screen.Locate(1, 1);
  screen.Print("x");
  const auto cell = screen.CellAt(1, 1);
  EXPECT_EQ(platform::AttrFore(cell.attr), 7);
  EXPECT_EQ(platform::AttrBack(cell.attr), 1);
  EXPECT_TRUE(platform::AttrBlink(cell.attr));
}

TEST(TextScreen, PositionsOffTheScreenAreIllegalFunctionCalls) {
  TextScreen screen;
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}}) {
    try {
      screen.Locate(row, col);
      ADD_FAILURE() << row << "," << col;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.Number(), 5);
    }
  }
  screen.SetWidth(40);
  EXPECT_THROW(screen.Locate(1, 41), platform::RuntimeError);
}

}  // namespace
