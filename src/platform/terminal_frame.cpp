/*
 * Turns a TextScreen into a plain Frame snapshot, lists the cells that differ between two
 * snapshots, and maps the PC's sixteen colours to terminal colours. CaptureFrame copies the cells
 * row by row in the layout that Frame::At indexes, and ChangedCells compares the frame shown
 * before with the next one. ScreenAsText, WrapNotice and FitRequest produce text for three cases:
 * keeping the screen visible after exit, the notice for a small terminal, and asking the terminal
 * to grow.
 */
#include "platform/terminal_frame.h"

#include <algorithm>
#include <array>

#include "platform/terminal_glyphs.h"

namespace platform {

Frame CaptureFrame(const TextScreen& screen) {
  Frame frame;
  frame.cols = screen.Cols();
  // Reserving rows times columns up front means the push_backs below never reallocate.
  frame.cells.reserve(static_cast<std::size_t>(TextScreen::kRows) * static_cast<std::size_t>(frame.cols));
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    // Row-major order gives cell (row, col) the index (row-1)*cols+(col-1), which is what At
    // reads.
    for (int col = 1; col <= frame.cols; ++col) frame.cells.push_back(screen.CellAt(row, col));
  }
  frame.cursorRow = screen.CursorRow();
  frame.cursorCol = screen.CursorCol();
  frame.cursorVisible = screen.CursorVisible();
  return frame;
}

std::vector<CellPosition> ChangedCells(const Frame& shown, const Frame& next) {
  std::vector<CellPosition> changed;
  // A default Frame has cols 0 and no cells, so the first comparison marks every cell, and At is
  // never called with a mismatched layout.
  const bool all = shown.cols != next.cols || shown.cells.size() != next.cells.size();
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= next.cols; ++col) {
      if (all || !(shown.At(row, col) == next.At(row, col))) changed.push_back({row, col});
    }
  }
  return changed;
}

ColourDepth ChooseColourDepth(int colours, int pairs, bool hasColours, bool canChange, bool canReset) {
  // A terminal with fewer than 8 colours is treated as monochrome.
  if (!hasColours || colours < 8) return ColourDepth::kNone;
  // Every foreground/background combination needs a pair of its own.
  if (colours >= 0x1000000 && pairs >= 129) return ColourDepth::kDirect;
  // Redefining entries 16-31 needs at least 32 colours, and also the ability to restore the
  // palette afterwards.
  if (canChange && canReset && colours >= kFirstRedefinedColour + 16 && pairs >= 129) {
    return ColourDepth::kRedefined;
  }
  if (colours >= 256 && pairs >= 129) return ColourDepth::kPalette;
  if (colours >= 16 && pairs >= 129) return ColourDepth::kSixteen;
  // With too few pairs for the richer modes, 64 pairs still allow eight colours: for example, 256
  // colours with 64 pairs gives kEight.
  return pairs >= 64 ? ColourDepth::kEight : ColourDepth::kNone;
}

namespace {

constexpr std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Nearest xterm-256 entries: the 6x6x6 cube for colours, the grey ramp for
// the two greys (#a8a8a8 and #585858 are closer than any cube entry).
constexpr std::array<int, 16> kPalette = {
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231,
};

}  // namespace

// The mask keeps any int inside the table, so 17 reads entry 1.
std::uint32_t PcColourRgb(int pcColour) { return kPcRgb[static_cast<std::size_t>(pcColour & 15)]; }

int TerminalColour(ColourDepth depth, int pcColour) {
  const int c = pcColour & 15;
  switch (depth) {
    case ColourDepth::kDirect: return static_cast<int>(PcColourRgb(c));
    case ColourDepth::kPalette: return kPalette[static_cast<std::size_t>(c)];
    case ColourDepth::kRedefined: return kFirstRedefinedColour + c;
    // PC 9 traces as c&7=1, then kAnsiOrder[1]=4, then plus the bright bit 8, giving 12.
    case ColourDepth::kSixteen: return kAnsiOrder[static_cast<std::size_t>(c & 7)] + (c & 8);
    // The bright bit is dropped, so PC 9 becomes 4.
    case ColourDepth::kEight: return kAnsiOrder[static_cast<std::size_t>(c & 7)];
    case ColourDepth::kNone: return 0;
  }
  // Reached only by a value outside the enumerators.
  return 0;
}

std::string ScreenAsText(const TextScreen& screen, bool utf8) {
  std::vector<std::string> rows;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    std::string shown;
    // In UTF-8 mode, one screen byte may become several bytes of text.
    for (char c : screen.RowText(row)) shown += GlyphText(static_cast<std::uint8_t>(c), utf8);
    const auto last = shown.find_last_not_of(' ');
    // A row of only blanks yields npos and is erased down to empty.
    shown.erase(last == std::string::npos ? 0 : last + 1);
    rows.push_back(shown);
  }
  // Blank rows are skipped at the top and then at the bottom, so an all-blank screen gives "".
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::size_t end = rows.size();
  while (end > first && rows[end - 1].empty()) --end;
  std::string all;
  // Every kept row ends with a newline, the last one included.
  for (std::size_t i = first; i < end; ++i) all += rows[i] + "\n";
  return all;
}

std::vector<std::string> WrapNotice(std::string_view text, int width) {
  std::vector<std::string> lines;
  // A width below 1 yields no lines at all.
  if (width < 1) return lines;
  const auto limit = static_cast<std::size_t>(width);
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    // A line that would exceed the width once a space and this word are added is closed first.
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // A word wider than the limit is cut into width-sized pieces. With width 4, "abcdefghij"
    // yields "abcd" and "efgh", and "ij" stays open for the next word.
    while (line.size() > limit) {
      lines.push_back(line.substr(0, limit));
      line.erase(0, limit);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool FitsScreen(int rows, int cols) { return rows >= TextScreen::kRows && cols >= kLeastCols; }

std::string FitRequest(int rows, int cols) {
  if (FitsScreen(rows, cols)) return "";
  // Each side is raised only up to its minimum, so a terminal 100 columns wide is asked to keep
  // 100 columns.
  return "\x1b[8;" + std::to_string(std::max(rows, TextScreen::kRows)) + ";" +
         std::to_string(std::max(cols, kLeastCols)) + "t";
}

}  // namespace platform
