#pragma once
// The text screen model: 25 rows of 80 (or 40) cells, each a code-page-437
// character and an attribute byte, exactly like the PC's text page.
//
// Everything the program shows is written here; a renderer only copies the
// grid to a terminal. Rows and columns are 1-based, as on the PC.
//
// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
// A background is taken modulo 8 because the blink bit takes the place of a
// bright background.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The sixteen colours of the PC's text modes, by their numbers.
enum class Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// A foreground colour, steady unless made with Blinking.
struct Foreground {
  constexpr Foreground(Colour c) : colour(c) {}  // implicit: a plain colour is steady
  constexpr Foreground(Colour c, bool blinks) : colour(c), blink(blinks) {}
  Colour colour;
  bool blink = false;
};
constexpr Foreground Blinking(Colour colour) { return {colour, true}; }

// The colour a background shows as: only the dark half has room in the byte.
constexpr Colour AsBackground(Colour colour) { return static_cast<Colour>(static_cast<int>(colour) & 7); }

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The attribute byte of a colour pair; the numbers are the byte's own fields.
inline std::uint8_t MakeAttr(int fore, int back, bool blink = false) {
  return static_cast<std::uint8_t>((blink ? 0x80 : 0) | ((back & 7) << 4) | (fore & 15));
}
inline std::uint8_t MakeAttr(Foreground fore, Colour back) {
  return MakeAttr(static_cast<int>(fore.colour), static_cast<int>(back), fore.blink);
}
inline int AttrFore(std::uint8_t attr) { return attr & 15; }
inline int AttrBack(std::uint8_t attr) { return (attr >> 4) & 7; }
inline bool AttrBlink(std::uint8_t attr) { return (attr & 0x80) != 0; }

class TextScreen {
 public:
  static constexpr int kRows = 25;

  TextScreen();

  int Rows() const { return kRows; }
  int Cols() const { return cols_; }
  // Switches between the 80- and 40-column modes; like the PC, a mode switch
  // clears the screen, resets the print area and homes the cursor.
  void SetWidth(int cols);

  // Cursor. Positions off the screen throw RuntimeError(5).
  void Locate(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_ > cols_ ? cols_ : col_; }
  void ShowCursor(bool visible) {
    cursorVisible_ = visible;
    ++version_;
  }
  bool CursorVisible() const { return cursorVisible_; }

  // Current colours for printing and clearing.
  void SetColour(Foreground fore, Colour back);
  Colour Fore() const { return fore_.colour; }
  Colour Back() const { return back_; }
  std::uint8_t CurrentAttr() const { return MakeAttr(fore_, back_); }

  // Prints CP437 bytes at the cursor, wrapping at the right edge. Control
  // bytes are shown as their glyphs; only NewLine() ends a line.
  void Print(std::string_view text);
  void PrintLine(std::string_view text) {
    Print(text);
    NewLine();
  }
  // A line end: column 1 of the next row; on the print area's last row the
  // area scrolls up by one instead.
  void NewLine();

  // Clears the print area in the current colours and homes the cursor to it.
  void Cls();

  // The print area (rows top..bottom) bounds scrolling; printing and
  // positioning outside it are still allowed.
  void SetPrintArea(int top, int bottom);
  void ResetPrintArea() { SetPrintArea(1, kRows); }
  int AreaTop() const { return areaTop_; }
  int AreaBottom() const { return areaBottom_; }

  // Direct cell access (screen memory). Off-screen positions throw RuntimeError(5).
  Cell CellAt(int row, int col) const;
  void SetCell(int row, int col, Cell cell);

  // Convenience for tests and the renderer: the characters of one row.
  std::string RowText(int row) const;

  // Incremented on every change, so a renderer can tell when to redraw.
  std::uint64_t Version() const { return version_; }

 private:
  void CheckPosition(int row, int col) const;
  void ScrollArea();
  Cell& At(int row, int col) {
    return cells_[static_cast<std::size_t>(row - 1) * kMaxCols + static_cast<std::size_t>(col - 1)];
  }
  const Cell& At(int row, int col) const {
    return cells_[static_cast<std::size_t>(row - 1) * kMaxCols + static_cast<std::size_t>(col - 1)];
  }

  static constexpr int kMaxCols = 80;
  std::vector<Cell> cells_;
  int cols_ = 80;
  int row_ = 1;
  int col_ = 1;  // may be cols_ + 1: a wrap is pending until the next character
  bool cursorVisible_ = false;
  Foreground fore_ = Colour::kLightGrey;
  Colour back_ = Colour::kBlack;
  int areaTop_ = 1;
  int areaBottom_ = kRows;
  std::uint64_t version_ = 0;
};

}  // namespace platform
