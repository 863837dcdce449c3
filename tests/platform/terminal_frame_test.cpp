/*
 * Checks the text-screen layer: CaptureFrame snapshots a TextScreen's cells and cursor, and
 * ChangedCells compares two snapshots and lists the cells to redraw. Separate helpers choose how
 * colours are sent for what a terminal reports, map the sixteen PC colours onto each depth, wrap
 * the enlarge notice, write the screen out as text and build the resize request for a terminal too
 * small. An empty Frame stands for nothing shown yet, and a fresh TextScreen is 25 by 80.
 */
#include "platform/terminal_frame.h"

#include <gtest/gtest.h>

namespace {

using platform::CaptureFrame;
using platform::CellPosition;
using platform::ChangedCells;
using platform::ColourDepth;
using platform::Frame;
using platform::TextScreen;

TEST(TerminalFrame, FirstFrameSendsEveryCell) {
  TextScreen screen;
  // Against an empty Frame all 25 × 80 = 2000 cells count as changed.
  EXPECT_EQ(ChangedCells(Frame{}, CaptureFrame(screen)).size(), 25u * 80u);
}

TEST(TerminalFrame, OnlyTheChangedCellIsSent) {
  TextScreen screen;
  const Frame shown = CaptureFrame(screen);
  // Row first, then column, both from 1, as the expected {12, 34} and the corner Locate(25, 80)
  // show.
  screen.Locate(12, 34);
  screen.Print("x");
  EXPECT_EQ(ChangedCells(shown, CaptureFrame(screen)), (std::vector<CellPosition>{{12, 34}}));
}

TEST(TerminalFrame, ColourChangeAloneIsAChange) {
  TextScreen screen;
  screen.Locate(25, 80);
  screen.Print(" ");
  const Frame shown = CaptureFrame(screen);
  // The same space goes into the same cell again, so only the new colours make it differ.
  screen.SetColour(platform::Colour::kWhite, platform::Colour::kCyan);
  screen.Locate(25, 80);
  screen.Print(" ");
  EXPECT_EQ(ChangedCells(shown, CaptureFrame(screen)), (std::vector<CellPosition>{{25, 80}}));
}

TEST(TerminalFrame, CursorMovesSendNoCells) {
  TextScreen screen;
  const Frame shown = CaptureFrame(screen);
  screen.Locate(5, 5);
  screen.ShowCursor(true);
  const Frame next = CaptureFrame(screen);
  EXPECT_TRUE(ChangedCells(shown, next).empty());
  EXPECT_EQ(next.cursorRow, 5);
  EXPECT_EQ(next.cursorCol, 5);
  EXPECT_TRUE(next.cursorVisible);
}

TEST(TerminalFrame, WidthChangeRedrawsTheWholeNewWidth) {
  TextScreen screen;
  const Frame wide = CaptureFrame(screen);
  screen.SetWidth(40);
  const Frame narrow = CaptureFrame(screen);
  EXPECT_EQ(narrow.cols, 40);
  // A width change lists every cell of the new width, 25 × 40 = 1000 here, whatever their
  // contents.
  EXPECT_EQ(ChangedCells(wide, narrow).size(), 25u * 40u);
  screen.SetWidth(80);
  EXPECT_EQ(ChangedCells(narrow, CaptureFrame(screen)).size(), 25u * 80u);
}

TEST(TerminalFrame, ColourDepthFollowsWhatTheTerminalOffers) {
  const struct {
    int colours, pairs;
    bool has, canChange;
    ColourDepth depth;
    bool canReset = true;
  } cases[] = {
      {0, 0, false, false, ColourDepth::kNone},
      {8, 64, true, false, ColourDepth::kEight},
      {8, 32, true, false, ColourDepth::kNone},
      {16, 256, true, false, ColourDepth::kSixteen},
      {16, 64, true, false, ColourDepth::kEight},
      {256, 65536, true, false, ColourDepth::kPalette},
      {256, 65536, true, true, ColourDepth::kRedefined},
      {16, 256, true, true, ColourDepth::kSixteen},  // no spare entries to set
      {0x1000000, 65536, true, false, ColourDepth::kDirect},
      // Without a reset the changed palette would stay after the trainer
      // ends (rxvt-unicode): the nearest of the terminal's own colours.
      {256, 65536, true, true, ColourDepth::kPalette, false},
      {88, 65536, true, true, ColourDepth::kSixteen, false},
  };
  // From the cases: 8 colours need 64 pairs and 16 need 256, else a lower depth; redefining needs
  // colours that can change and be reset, and more than 16 entries.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ChooseColourDepth(c.colours, c.pairs, c.has, c.canChange, c.canReset), c.depth)
        << c.colours << " colours, " << c.pairs << " pairs";
  }
}

TEST(TerminalFrame, PcColoursOnEachDepth) {
  using platform::TerminalColour;
  const struct {
    int pc;
    int eight, sixteen, palette;
    int rgb;
  } cases[] = {
      {0, 0, 0, 16, 0x000000},    {1, 4, 4, 19, 0x0000AA},  {3, 6, 6, 37, 0x00AAAA},
      {4, 1, 1, 124, 0xAA0000},   {6, 3, 3, 130, 0xAA5500}, {7, 7, 7, 248, 0xAAAAAA},
      {8, 0, 8, 240, 0x555555},   {9, 4, 12, 63, 0x5555FF}, {14, 3, 11, 227, 0xFFFF55},
      {15, 7, 15, 231, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    // kEight folds bright 8 to 15 onto 0 to 7 (9 gives 4, 15 gives 7) where kSixteen keeps them;
    // both swap red and blue, so PC 1 gives 4 and PC 4 gives 1.
    EXPECT_EQ(TerminalColour(ColourDepth::kEight, c.pc), c.eight) << c.pc;
    EXPECT_EQ(TerminalColour(ColourDepth::kSixteen, c.pc), c.sixteen) << c.pc;
    EXPECT_EQ(TerminalColour(ColourDepth::kPalette, c.pc), c.palette) << c.pc;
    EXPECT_EQ(TerminalColour(ColourDepth::kDirect, c.pc), c.rgb) << c.pc;
    // On kRedefined PC colour n is drawn with entry 16 + n, so entries 16 to 31.
    EXPECT_EQ(TerminalColour(ColourDepth::kRedefined, c.pc), 16 + c.pc) << c.pc;
  }
}

TEST(TerminalFrame, EnlargeNoticeWrapsToNarrowTerminals) {
  using platform::WrapNotice;
  EXPECT_EQ(WrapNotice("Please enlarge the terminal", 80),
            (std::vector<std::string>{"Please enlarge the terminal"}));
  EXPECT_EQ(WrapNotice("Please enlarge the terminal", 14),
            (std::vector<std::string>{"Please enlarge", "the terminal"}));
  // A word longer than the width is cut into pieces of exactly that width; width 0 gives no lines
  // at all.
  EXPECT_EQ(WrapNotice("enlarge", 3), (std::vector<std::string>{"enl", "arg", "e"}));
  EXPECT_TRUE(WrapNotice("anything", 0).empty());
  for (int width = 1; width <= 50; ++width) {
    for (const auto& line : WrapNotice(platform::kEnlargeNotice, width)) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(width));
    }
  }
}

TEST(TerminalFrame, ScreenAsTextKeepsOnlyTheRowsInUse) {
  TextScreen screen;
  screen.Locate(11, 19);
  screen.Print("Address");
  screen.Locate(13, 1);
  screen.Print(std::string{'\xDA', '\xC4', '\x14'});
  EXPECT_EQ(platform::ScreenAsText(screen, true),
            std::string(18, ' ') + "Address\n\n\xE2\x94\x8C\xE2\x94\x80\xC2\xB6\n");
  EXPECT_EQ(platform::ScreenAsText(screen, false), std::string(18, ' ') + "Address\n\n+-~\n");
  EXPECT_EQ(platform::ScreenAsText(TextScreen{}, true), "");
}

// A terminal too small is asked for what the screen needs, never to shrink.
TEST(FitRequest, AsksOnlyForTheSidesThatAreShort) {
  const struct {
    int rows;
    int cols;
    std::string request;
  } cases[] = {
      {24, 80, "\x1b[8;25;80t"},    // the desktop entry's usual terminal
      {20, 60, "\x1b[8;25;80t"},    // both sides short
      {24, 132, "\x1b[8;25;132t"},  // wide enough: kept wide
      {50, 70, "\x1b[8;50;80t"},    // tall enough: kept tall
      {25, 80, ""},                 // fits
      {60, 200, ""},
  };
  for (const auto& c : cases) {
    // Each side asked for is the larger of the current one and 25 rows by 80 columns, so 50 × 70
    // asks for 50;80; FitsScreen holds exactly when no request is built.
    EXPECT_EQ(platform::FitRequest(c.rows, c.cols), c.request) << c.rows << " x " << c.cols;
    EXPECT_EQ(platform::FitsScreen(c.rows, c.cols), c.request.empty()) << c.rows << " x " << c.cols;
  }
}

}  // namespace
