/*
 * Draws windows on the harness screen and compares cells with code page 437 frame characters and
 * expected colours. The tests cover the frame and title, the drop shadow, each frame style's
 * corners, how out-of-range arguments are brought into range, the pane layouts and the opening
 * effects. DrawPlain takes the layout, style and shadow as plain integers so tests can pass values
 * outside the enums.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

using testing_support::Harness;

// Code page 437 characters as one-byte strings.
std::string Ch(int code, int count = 1) {
  // Casting through unsigned char turns codes above 127 into the byte for that character.
  return std::string(static_cast<std::size_t>(count), static_cast<char>(static_cast<unsigned char>(code)));
}

// Yellow on cyan in a double frame with a black shadow, as warnings are drawn.
ui::Window WarningBox(int top, int left, int bottom, int right, std::string_view title) {
  return {.top = top,
          .left = left,
          .bottom = bottom,
          .right = right,
          .foreground = platform::Colour::kYellow,
          .background = platform::Colour::kCyan,
          .frameStyle = ui::FrameStyle::kDouble,
          .shadow = ui::Shadow::kBlack,
          .title = title};
}

void DrawPlain(Harness& h, int top, int left, int bottom, int right, int layout, int style, int shadow,
               std::string_view title = "") {
  ui::DrawWindow(h.screen, {.top = top,
                            .left = left,
                            .bottom = bottom,
                            .right = right,
                            .foreground = platform::Colour::kYellow,
                            .background = platform::Colour::kCyan,
                            .layout = static_cast<ui::Layout>(layout),
                            .frameStyle = static_cast<ui::FrameStyle>(style),
                            .shadow = static_cast<ui::Shadow>(shadow),
                            .title = title});
}

// The 41 columns of the top row split as corner, opener, the nine-character title, closer, 28 edge
// characters and corner. The shadow is solid block characters in black on black.
TEST(DrawWindow, WarningBoxCellByCell) {
  Harness h;
  ui::DrawWindow(h.screen, WarningBox(10, 20, 15, 60, " WARNING "));
  EXPECT_EQ(h.Text(10, 20, 60), Ch(201) + Ch(185) + " WARNING " + Ch(204) + Ch(205, 28) + Ch(187));
  for (int row = 11; row <= 14; ++row)
    EXPECT_EQ(h.Text(row, 20, 60), Ch(186) + std::string(39, ' ') + Ch(186));
  EXPECT_EQ(h.Text(15, 20, 60), Ch(200) + Ch(205, 39) + Ch(188));
  for (int row = 10; row <= 15; ++row) {
    for (int col = 20; col <= 60; ++col) {
      EXPECT_EQ(h.Fore(row, col), 14) << row << "," << col;
      EXPECT_EQ(h.Back(row, col), 3) << row << "," << col;
    }
  }
  // The shadow: two columns at the right from row 11 to 16, the bottom row from column 22.
  auto isShadow = [&](int row, int col) {
    return h.CellAt(row, col).ch == 219 && h.CellAt(row, col).attr == platform::MakeAttr(0, 0);
  };
  for (int row = 11; row <= 16; ++row) {
    EXPECT_TRUE(isShadow(row, 61)) << row;
    EXPECT_TRUE(isShadow(row, 62)) << row;
  }
  for (int col = 22; col <= 62; ++col) EXPECT_TRUE(isShadow(16, col)) << col;
  // These four cells lie just outside the shadow at each of its edges.
  EXPECT_FALSE(isShadow(10, 61));
  EXPECT_FALSE(isShadow(16, 21));
  EXPECT_FALSE(isShadow(17, 62));
  EXPECT_FALSE(isShadow(11, 63));
  // The drawing leaves the window's colours current.
  EXPECT_EQ(h.screen.Fore(), platform::Colour::kYellow);
  EXPECT_EQ(h.screen.Back(), platform::Colour::kCyan);
}

TEST(DrawWindow, TitleIsDroppedWholeWhenLongerThanWidthLessFour) {
  Harness h;
  // right - left - 4 = 36 characters fit; printed from left + 1 the closer
  // ends at right - 2, one edge character before the corner.
  const std::string fits(36, 't');
  DrawPlain(h, 2, 20, 5, 60, 0, 0, -1, fits);
  EXPECT_EQ(h.Text(2, 20, 60), Ch(218) + Ch(180) + fits + Ch(195) + Ch(196) + Ch(191));

  Harness longer;
  DrawPlain(longer, 2, 20, 5, 60, 0, 0, -1, fits + "t");
  EXPECT_EQ(longer.Text(2, 20, 60), Ch(218) + Ch(196, 39) + Ch(191));

  // An empty title is drawn like a dropped one: no opener or closer, just edge characters.
  Harness empty;
  DrawPlain(empty, 2, 20, 5, 60, 0, 0, -1, "");
  EXPECT_EQ(empty.Text(2, 20, 60), Ch(218) + Ch(196, 39) + Ch(191));
}

TEST(DrawWindow, FrameStylesUseTheirCorners) {
  // Rows are styles 0 to 5, each giving the top-left, top-right, bottom-left and bottom-right
  // corners; style 4 shares style 1's corners and style 5 shares style 0's.
  const std::array<std::array<int, 4>, 6> corners = {{
      {218, 191, 192, 217},
      {201, 187, 200, 188},
      {214, 183, 211, 189},
      {213, 184, 212, 190},
      {201, 187, 200, 188},
      {218, 191, 192, 217},
  }};
  for (int style = 0; style < 6; ++style) {
    Harness h;
    DrawPlain(h, 3, 3, 6, 10, 0, style, -1);
    const auto& c = corners[static_cast<std::size_t>(style)];
    EXPECT_EQ(h.CellAt(3, 3).ch, c[0]) << style;
    EXPECT_EQ(h.CellAt(3, 10).ch, c[1]) << style;
    EXPECT_EQ(h.CellAt(6, 3).ch, c[2]) << style;
    EXPECT_EQ(h.CellAt(6, 10).ch, c[3]) << style;
  }
}

TEST(DrawWindow, OutOfRangeArgumentsAreNormalised) {
  struct Case {
    const char* what;
    int top, left, bottom, right;
    int fore, back, layout, style, shadow, effect;
    int cornerRow, cornerCol, rightCol;  // where the top-left corner lands, and the right border
    int expectFore, expectBack;
    int topLeftChar;
    bool shadowDrawn;
  };
  // Each case changes one argument; the expected corner, colours and columns show where it was
  // brought in range. A top of 23 with a bottom of 25 starts at row 22, and a right of 81 ends at
  // 80.
  const Case cases[] = {
      {"foreground 16 -> 7", 3, 3, 6, 10, 16, 3, 0, 0, -1, 0, 3, 3, 10, 7, 3, 218, false},
      {"background 8 -> 0", 3, 3, 6, 10, 14, 8, 0, 0, -1, 0, 3, 3, 10, 14, 0, 218, false},
      {"layout 10 -> 0", 3, 3, 6, 10, 14, 3, 10, 1, -1, 0, 3, 3, 10, 14, 3, 201, false},
      {"style 6 -> 0", 3, 3, 6, 10, 14, 3, 0, 6, -1, 0, 3, 3, 10, 14, 3, 218, false},
      {"shadow 17 -> none", 3, 3, 6, 10, 14, 3, 0, 0, 17, 0, 3, 3, 10, 14, 3, 218, false},
      {"shadow -1 -> none", 3, 3, 6, 10, 14, 3, 0, 0, -1, 0, 3, 3, 10, 14, 3, 218, false},
      {"shadow 0", 3, 3, 6, 10, 14, 3, 0, 0, 0, 0, 3, 3, 10, 14, 3, 218, true},
      {"effect 4 -> 0", 3, 3, 6, 10, 14, 3, 0, 0, -1, 4, 3, 3, 10, 14, 3, 218, false},
      {"top 0 -> 1", 0, 3, 6, 10, 14, 3, 0, 0, -1, 0, 1, 3, 10, 14, 3, 218, false},
      {"top 23 -> 22", 23, 3, 25, 10, 14, 3, 0, 0, -1, 0, 22, 3, 10, 14, 3, 218, false},
      {"right 81 -> 80", 3, 70, 6, 81, 14, 3, 0, 0, -1, 0, 3, 70, 80, 14, 3, 218, false},
  };
  for (const auto& c : cases) {
    Harness h;
    ui::DrawWindow(h.screen, {.top = c.top,
                              .left = c.left,
                              .bottom = c.bottom,
                              .right = c.right,
                              .foreground = static_cast<platform::Colour>(c.fore),
                              .background = static_cast<platform::Colour>(c.back),
                              .layout = static_cast<ui::Layout>(c.layout),
                              .frameStyle = static_cast<ui::FrameStyle>(c.style),
                              .shadow = static_cast<ui::Shadow>(c.shadow),
                              .effect = static_cast<ui::Effect>(c.effect)});
    EXPECT_EQ(h.CellAt(c.cornerRow, c.cornerCol).ch, c.topLeftChar) << c.what;
    EXPECT_EQ(h.Fore(c.cornerRow, c.cornerCol), c.expectFore) << c.what;
    EXPECT_EQ(h.Back(c.cornerRow, c.cornerCol), c.expectBack) << c.what;
    // The right border must be drawn in the corner row.
    EXPECT_NE(h.CellAt(c.cornerRow, c.rightCol).ch, ' ') << c.what;
    // At column 80 there is no column to the right for a shadow, so that check is skipped.
    if (c.rightCol < 80) {
      EXPECT_EQ(h.CellAt(c.cornerRow + 1, c.rightCol + 1).ch == 219, c.shadowDrawn) << c.what;
    }
  }
}

// Shadow 16 only recolours cells to grey on black and keeps their characters; row 5 beside the
// window and column 11 under it stay untouched.
TEST(DrawWindow, AttributeOnlyShadowKeepsCharacters) {
  Harness h;
  for (int row = 1; row <= 25; ++row) h.screen.Locate(row, 1), h.screen.Print(std::string(80, 'z'));
  DrawPlain(h, 5, 10, 8, 20, 0, 0, 16);
  for (int row = 6; row <= 9; ++row) {
    for (int col : {21, 22}) {
      EXPECT_EQ(h.CellAt(row, col).ch, 'z');
      EXPECT_EQ(h.CellAt(row, col).attr, platform::MakeAttr(7, 0));
    }
  }
  for (int col = 12; col <= 22; ++col) EXPECT_EQ(h.CellAt(9, col).attr, platform::MakeAttr(7, 0)) << col;
  EXPECT_NE(h.CellAt(9, 11).attr, platform::MakeAttr(7, 0));
  EXPECT_NE(h.CellAt(5, 21).attr, platform::MakeAttr(7, 0));
}

TEST(DrawWindow, SidePanesGiveTheExtraColumnToTheLeft) {
  // Inner width 10: panes of 5 and 4; inner width 11: 5 and 5.
  Harness even;
  // Columns 1 to 12 leave an inner width of 10, split 5 and 4 by the divider.
  DrawPlain(even, 3, 1, 6, 12, 4, 0, -1);
  EXPECT_EQ(even.Text(3, 1, 12), Ch(218) + Ch(196, 5) + Ch(194) + Ch(196, 4) + Ch(191));
  EXPECT_EQ(even.Text(4, 1, 12), Ch(179) + std::string(5, ' ') + Ch(179) + std::string(4, ' ') + Ch(179));
  EXPECT_EQ(even.Text(6, 1, 12), Ch(192) + Ch(196, 5) + Ch(193) + Ch(196, 4) + Ch(217));

  Harness odd;
  DrawPlain(odd, 3, 1, 6, 13, 4, 0, -1);
  EXPECT_EQ(odd.Text(4, 1, 13), Ch(179) + std::string(5, ' ') + Ch(179) + std::string(5, ' ') + Ch(179));
}

TEST(DrawWindow, StackedPanesPutTheBarOnRowFourForHeightsSixAndSeven) {
  for (int height : {6, 7}) {
    Harness h;
    // Style 1 draws the bar with double lines; only row 4 of the window may match it.
    DrawPlain(h, 3, 1, 3 + height - 1, 8, 5, 1, -1);
    for (int k = 1; k <= height; ++k) {
      const std::string row = h.Text(3 + k - 1, 1, 8);
      const bool bar = row == Ch(204) + Ch(205, 6) + Ch(185);
      EXPECT_EQ(bar, k == 4) << "height " << height << " row " << k;
    }
  }
}

TEST(DrawWindow, BarLayoutsUseInnerCharactersOfStyleFour) {
  // Style 4: double outer frame, single inner lines.
  Harness h;
  // Rows 3 to 10: the header sits on row 4, the inner lines on rows 5 and 8 join the double outer
  // frame, and the two panes fill rows 6 and 7.
  DrawPlain(h, 3, 1, 10, 9, 9, 4, -1);  // header bar, two panes, footer bar
  EXPECT_EQ(h.Text(3, 1, 9), Ch(201) + Ch(205, 7) + Ch(187));
  EXPECT_EQ(h.Text(4, 1, 9), Ch(186) + std::string(7, ' ') + Ch(186));
  EXPECT_EQ(h.Text(5, 1, 9), Ch(199) + Ch(196, 3) + Ch(194) + Ch(196, 3) + Ch(182));
  EXPECT_EQ(h.Text(6, 1, 9), Ch(186) + std::string(3, ' ') + Ch(179) + std::string(3, ' ') + Ch(186));
  EXPECT_EQ(h.Text(8, 1, 9), Ch(199) + Ch(196, 3) + Ch(193) + Ch(196, 3) + Ch(182));
  EXPECT_EQ(h.Text(9, 1, 9), Ch(186) + std::string(7, ' ') + Ch(186));
  EXPECT_EQ(h.Text(10, 1, 9), Ch(200) + Ch(205, 7) + Ch(188));

  Harness four;
  DrawPlain(four, 3, 1, 7, 9, 6, 0, -1);  // four panes: the cross on the middle bar
  EXPECT_EQ(four.Text(5, 1, 9), Ch(195) + Ch(196, 3) + Ch(197) + Ch(196, 3) + Ch(180));
}

// Effects 1 to 3 must leave the same text as drawing with no effect.
TEST(DrawWindow, OpeningEffectsEndWithTheSameWindow) {
  Harness plain;
  DrawPlain(plain, 5, 10, 15, 60, 0, 1, 0, " T ");
  for (int effect = 1; effect <= 3; ++effect) {
    Harness h;
    ui::Window window = WarningBox(5, 10, 15, 60, " T ");
    window.effect = static_cast<ui::Effect>(effect);
    ui::DrawWindow(h.screen, window);
    // Only the characters of each row are compared, not their colours.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), plain.RowText(row)) << effect << " " << row;
  }
  Harness tall;  // taller than wide: effect 1's step would be 0
  ui::DrawWindow(tall.screen, {.top = 2,
                               .left = 10,
                               .bottom = 20,
                               .right = 14,
                               .foreground = platform::Colour::kYellow,
                               .background = platform::Colour::kCyan,
                               .effect = ui::Effect::kGrowInProportion});
  // The bottom-right corner being drawn shows the window was completed even for this shape.
  EXPECT_EQ(tall.CellAt(20, 14).ch, 217);
}

}  // namespace
