/*
 * Copies a screen rectangle into an int buffer and writes it back, using two ints per cell
 * (character, then attribute), row by row from the top-left corner. Bounds are inclusive on both
 * axes, so columns 5..10 and rows 3..4 need 6 × 2 × 2 = 24 ints.
 */
#include "ui/screen_save.h"

namespace ui {

int ScreenSaveSize(int left, int right, int top, int bottom) {
  return (right - left + 1) * (bottom - top + 1) * 2;
}

void SaveScreenRect(const platform::TextScreen& screen, int left, int right, int top, int bottom,
                    std::vector<int>& buffer) {
  const auto size = static_cast<std::size_t>(ScreenSaveSize(left, right, top, bottom));
  // A buffer that is too small is grown; a larger one is left at its size.
  if (buffer.size() < size) buffer.resize(size);
  std::size_t index = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const platform::Cell cell = screen.CellAt(row, col);
      buffer[index++] = cell.ch;
      buffer[index++] = cell.attr;
    }
  }
}

void RestoreScreenRect(platform::TextScreen& screen, int left, int right, int top, int bottom,
                       const std::vector<int>& buffer) {
  std::size_t index = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (index + 2 > buffer.size()) return;  // a short buffer restores what it holds
      platform::Cell cell;
      cell.ch = static_cast<std::uint8_t>(buffer[index++] & 0xFF);
      cell.attr = static_cast<std::uint8_t>(buffer[index++] & 0xFF);
      screen.SetCell(row, col, cell);
    }
  }
}

}  // namespace ui
