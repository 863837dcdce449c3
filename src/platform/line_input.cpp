/*
 * Reads one typed line: printable keys are kept and echoed, code 8 drops the last kept character
 * and blanks its cell, and Enter ends the line, after which the cursor's earlier visibility
 * returns.
 */
#include "platform/line_input.h"

namespace platform {

std::string LineInput(TextScreen& screen, Keyboard& keyboard, std::string_view prompt) {
  screen.Print(prompt);
  const bool wasVisible = screen.CursorVisible();
  screen.ShowCursor(true);
  std::string line;
  for (;;) {
    const Key key = keyboard.WaitKey();
    if (key == keys::kEnter) break;
    if (key.IsExtended()) continue;  // extended keys mean nothing here
    const unsigned char c = static_cast<unsigned char>(key.Char());
    if (c == 8) {
      if (line.empty()) continue;
      line.pop_back();
      int col = screen.CursorCol();
      int row = screen.CursorRow();
      // At column 1 the erase moves to the last column of the row above; at row 1, column 1 it
      // stays put.
      if (col > 1) {
        --col;
      } else if (row > 1) {
        --row;
        col = screen.Cols();
      }
      screen.Locate(row, col);
      screen.Print(" ");
      screen.Locate(row, col);
      continue;
    }
    if (c < 32) continue;  // other control keys are not text
    line.push_back(static_cast<char>(c));
    screen.Print(key.Text());
  }
  screen.NewLine();
  screen.ShowCursor(wasVisible);
  return line;
}

}  // namespace platform
