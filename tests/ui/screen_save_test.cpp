/*
 * Saves a rectangle of screen cells into a flat int buffer and puts it back. The arguments run
 * left column, right column, top row, bottom row, all inclusive, and each cell takes two elements,
 * its character and then its attribute. The restore test checks the buffer covers a warning box
 * together with its shadow.
 */
#include "ui/screen_save.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "ui/window.h"

namespace {

using testing_support::Harness;

// One cell gives 2; the whole 80 by 25 screen gives 4000; rows 3 to 25 give 80 x 23 x 2 = 3680;
// columns 47 to 79 and rows 3 to 14 give 33 x 12 x 2.
TEST(ScreenSaveSize, TwoElementsPerCell) {
  EXPECT_EQ(ui::ScreenSaveSize(5, 5, 7, 7), 2);
  EXPECT_EQ(ui::ScreenSaveSize(1, 80, 1, 25), 4000);
  EXPECT_EQ(ui::ScreenSaveSize(1, 80, 3, 25), 3680);
  EXPECT_EQ(ui::ScreenSaveSize(47, 79, 3, 14), 33 * 12 * 2);
}

// The buffer starts empty and the test expects it filled to 8 elements. Cell (5, 11) was never
// printed, so it holds the cleared blank in grey on blue.
TEST(SaveScreenRect, BufferHoldsCharacterThenAttributeRowByRow) {
  Harness h;
  h.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlue);
  h.screen.Cls();
  h.screen.SetColour(platform::Colour::kYellow, platform::Colour::kCyan);
  h.screen.Locate(4, 10);
  h.screen.Print("AB");
  h.screen.SetColour(platform::Colour::kWhite, platform::Colour::kRed);
  h.screen.Locate(5, 10);
  h.screen.Print("C");
  std::vector<int> buffer;
  ui::SaveScreenRect(h.screen, 10, 11, 4, 5, buffer);
  ASSERT_EQ(buffer.size(), 8u);
  const std::vector<int> expected = {'A', platform::MakeAttr(14, 3), 'B', platform::MakeAttr(14, 3),
                                     'C', platform::MakeAttr(15, 4), ' ', platform::MakeAttr(7, 1)};
  EXPECT_EQ(buffer, expected);
}

TEST(RestoreScreenRect, PutsBackEveryCellAndLeavesCursorAndColours) {
  Harness h;
  // Every cell gets a character and colours that vary with its place, so a cell restored to the
  // wrong spot fails the comparison.
  for (int row = 1; row <= 25; ++row) {
    h.screen.SetColour(static_cast<platform::Colour>(row % 16), static_cast<platform::Colour>(row % 8));
    h.screen.Locate(row, 1);
    for (int col = 1; col <= 80; ++col)
      h.screen.Print(std::string(1, static_cast<char>('!' + (row * 7 + col) % 90)));
  }
  const platform::TextScreen before = h.screen;
  // Columns 20 to 62 and rows 10 to 16 cover the window at 10 to 15 by 20 to 60 plus its shadow,
  // two columns to the right and one row below.
  std::vector<int> buffer(static_cast<std::size_t>(ui::ScreenSaveSize(20, 62, 10, 16)));
  ui::SaveScreenRect(h.screen, 20, 62, 10, 16, buffer);
  ui::DrawWindow(h.screen, {.top = 10,
                            .left = 20,
                            .bottom = 15,
                            .right = 60,
                            .foreground = platform::Colour::kYellow,
                            .background = platform::Colour::kCyan,
                            .frameStyle = ui::FrameStyle::kDouble,
                            .shadow = ui::Shadow::kBlack,
                            .title = " WARNING "});
  // Colours and cursor are changed after drawing; the checks below show the restore leaves them as
  // set here.
  h.screen.SetColour(platform::Colour::kLightRed, platform::Colour::kGreen);
  h.screen.Locate(3, 33);
  ui::RestoreScreenRect(h.screen, 20, 62, 10, 16, buffer);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(h.CellAt(row, col), before.CellAt(row, col)) << row << "," << col;
  }
  EXPECT_EQ(h.screen.CursorRow(), 3);
  EXPECT_EQ(h.screen.CursorCol(), 33);
  EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightRed);
  EXPECT_EQ(h.screen.Back(), platform::Colour::kGreen);
}

}  // namespace
