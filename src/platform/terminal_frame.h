#pragma once
// What the terminal shows, as plain data: a copy of the screen model taken
// when the program is about to wait, compared with the copy shown before so
// that only changed cells go out. Also the choice of terminal colours for the
// PC's palette. Pure, so it is tested without a terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"

namespace platform {

struct Frame {
  int cols = 0;             // 40 or 80; 0 for "nothing shown yet"
  std::vector<Cell> cells;  // TextScreen::kRows rows of cols cells
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = false;

  Cell At(int row, int col) const {
    return cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols) +
                 static_cast<std::size_t>(col - 1)];
  }
};

Frame CaptureFrame(const TextScreen& screen);

struct CellPosition {
  int row;
  int col;
  bool operator==(const CellPosition&) const = default;
};

// The cells of next that differ from shown, in row order. Everything when the
// width changed or nothing was shown yet.
std::vector<CellPosition> ChangedCells(const Frame& shown, const Frame& next);

// How the terminal can show the PC's sixteen colours.
enum class ColourDepth {
  kNone,       // monochrome: reverse video for light backgrounds
  kEight,      // 8 colours: bright foregrounds through bold
  kSixteen,    // 16 colours: bright foregrounds as colours 8-15
  kPalette,    // 256 colours: the nearest entries of the xterm palette
  kRedefined,  // palette entries 16-31 set to the exact values (init_color)
  kDirect,     // direct RGB colour: the exact values
};

// canChange: the palette can be redefined; canReset: the terminal can give
// the original palette back (its description has "oc"). Redefined entries
// would outlive the trainer where it cannot, so those terminals get the
// nearest of their own colours instead.
ColourDepth ChooseColourDepth(int colours, int pairs, bool hasColours, bool canChange, bool canReset);

// The first palette entry that kRedefined sets; entries 0-15 are left alone
// because the user's shell keeps using them.
inline constexpr int kFirstRedefinedColour = 16;

// The PC's colour number (0-15) as a terminal colour number at that depth
// (ANSI order for 8 and 16 colours, palette index, or 0xRRGGBB).
int TerminalColour(ColourDepth depth, int pcColour);

// The exact RGB of a PC colour as 0xRRGGBB.
std::uint32_t PcColourRgb(int pcColour);

// The screen as plain lines (trailing blanks dropped, blank rows above and
// below the text left out), so that the last screen can stay visible on the
// terminal's normal screen after the program ended.
std::string ScreenAsText(const TextScreen& screen, bool utf8);

// The notice for a terminal too small for the screen, broken into lines of at
// most width characters (words are not split unless one alone is wider).
inline constexpr std::string_view kEnlargeNotice = "Please enlarge the terminal to at least 80 x 25";
std::vector<std::string> WrapNotice(std::string_view text, int width);

// The smallest terminal the screen fits, 40-column screens included (drawn
// at double width).
inline constexpr int kLeastCols = 80;
bool FitsScreen(int rows, int cols);

// What asks a terminal of rows x cols to grow until the screen fits: xterm's
// window-size request (CSI 8 ; rows ; cols t), which VTE-based terminals,
// konsole and others honour and the rest ignore. A side already large
// enough keeps its size. Empty when the screen fits already.
std::string FitRequest(int rows, int cols);

}  // namespace platform
