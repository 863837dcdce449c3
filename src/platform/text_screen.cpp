/*
 * Keeps the text screen as a fixed array of kRows by kMaxCols cells, together with a cursor, a
 * colour and a print area that limits scrolling and clearing. Calls that change cells or the
 * cursor increment version_. Positions are 1-based and checked against the current width, and bad
 * arguments throw RuntimeError with kIllegalFunctionCall.
 */
#include "platform/text_screen.h"

#include "platform/errors.h"

namespace platform {

// Storage is sized for the widest mode, and 40 columns use only the left part.
TextScreen::TextScreen() : cells_(static_cast<std::size_t>(kRows * kMaxCols)) {}

void TextScreen::SetWidth(int cols) {
  if (cols != 40 && cols != 80) throw RuntimeError(ErrorNumber::kIllegalFunctionCall);
  cols_ = cols;
  areaTop_ = 1;
  areaBottom_ = kRows;
  // A width change also resets the print area and clears every cell in the current colours.
  for (auto& cell : cells_) cell = Cell{' ', CurrentAttr()};
  row_ = 1;
  col_ = 1;
  ++version_;
}

void TextScreen::CheckPosition(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > cols_) throw RuntimeError(ErrorNumber::kIllegalFunctionCall);
}

void TextScreen::Locate(int row, int col) {
  CheckPosition(row, col);
  row_ = row;
  col_ = col;
  ++version_;
}

void TextScreen::SetColour(Foreground fore, Colour back) {
  const bool known = fore.colour >= Colour::kBlack && fore.colour <= Colour::kWhite && back >= Colour::kBlack;
  if (!known) throw RuntimeError(ErrorNumber::kIllegalFunctionCall);
  fore_ = fore;
  back_ = AsBackground(back);
}

void TextScreen::Print(std::string_view text) {
  for (char c : text) {
    // Wrapping happens before a character is written, so printing exactly cols characters leaves
    // col_ at cols+1 until the next one.
    if (col_ > cols_) NewLine();
    At(row_, col_) = Cell{static_cast<std::uint8_t>(c), CurrentAttr()};
    ++col_;
  }
  ++version_;
}

void TextScreen::NewLine() {
  col_ = 1;
  // At the bottom of the print area the area scrolls. On the last screen row outside the area, the
  // cursor stays put.
  if (row_ == areaBottom_) {
    ScrollArea();
  } else if (row_ < kRows) {
    ++row_;
  }
  ++version_;
}

void TextScreen::ScrollArea() {
  for (int r = areaTop_; r < areaBottom_; ++r) {
    // All kMaxCols columns move, the unshown ones included.
    for (int c = 1; c <= kMaxCols; ++c) At(r, c) = At(r + 1, c);
  }
  for (int c = 1; c <= kMaxCols; ++c) At(areaBottom_, c) = Cell{' ', CurrentAttr()};
}

void TextScreen::Cls() {
  for (int r = areaTop_; r <= areaBottom_; ++r) {
    for (int c = 1; c <= kMaxCols; ++c) At(r, c) = Cell{' ', CurrentAttr()};
  }
  // Only the print area is cleared, and the cursor goes to its top.
  row_ = areaTop_;
  col_ = 1;
  ++version_;
}

void TextScreen::SetPrintArea(int top, int bottom) {
  if (top < 1 || bottom > kRows || top > bottom) throw RuntimeError(ErrorNumber::kIllegalFunctionCall);
  areaTop_ = top;
  areaBottom_ = bottom;
  row_ = top;
  col_ = 1;
  ++version_;
}

Cell TextScreen::CellAt(int row, int col) const {
  CheckPosition(row, col);
  return At(row, col);
}

void TextScreen::SetCell(int row, int col, Cell cell) {
  CheckPosition(row, col);
  At(row, col) = cell;
  ++version_;
}

std::string TextScreen::RowText(int row) const {
  CheckPosition(row, 1);
  std::string text;
  // The raw bytes of the row for the current width, without colours.
  for (int c = 1; c <= cols_; ++c) text.push_back(static_cast<char>(At(row, c).ch));
  return text;
}

}  // namespace platform
