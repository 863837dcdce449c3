/*
 * Reads one line of keyboard input into a field drawn at a screen position. ReadPassword fills in
 * a zero row or column from the cursor, builds an EntryField from the filtered start text, paints
 * it, then passes it each key. Esc cancels, Enter finishes and Backspace removes the last
 * character. Any other plain key the mode accepts is appended until the field holds maxLength
 * characters. EntryField owns the text and repaints only the cells a key changes; Shown turns the
 * text into stars for a masked entry.
 */
#include "ui/entry_field.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace ui {
namespace {

constexpr char kMaskChar = '*';
// A finished masked entry is repainted over this many cells (the longest
// password), blanking what is left of the field.
constexpr int kMaskedFinishCells = 8;

// Whether mode refuses the key c. The classes are deliberately coarse: numbers
// refuse only blanks, "/" and capitals, so lower-case letters pass.
bool Refused(EntryMode mode, char c) {
  switch (mode) {
    case EntryMode::kNumbers: return c == ' ' || c == '/' || (c >= 'A' && c <= 'Z');
    case EntryMode::kLetters: return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
    default: return false;
  }
}

// The start text: nothing for a masked entry or when the caller's text starts
// with a control character (or is empty); never more than the field holds.
std::string StartText(std::string_view initial, bool masked, int maxLength) {
  if (masked || initial.empty()) return {};
  const auto first = static_cast<unsigned char>(initial[0]);
  // Only a first character from 32 to 125 keeps the text. A negative maxLength is treated as 0,
  // which gives an empty start.
  if (first < 32 || first > 125) return {};
  return std::string(initial.substr(0, static_cast<std::size_t>(std::max(maxLength, 0))));
}

std::string Shown(const std::string& text, bool masked) {
  return masked ? std::string(text.size(), kMaskChar) : text;
}

class EntryField {
 public:
  EntryField(platform::TextScreen& screen, platform::Colour screenBack, int row, int col, bool masked,
             int maxLength, std::string text)
      : screen_(screen),
        screenBack_(screenBack),
        row_(row),
        col_(col),
        masked_(masked),
        maxLength_(maxLength),
        text_(std::move(text)) {}

  void Paint() {
    screen_.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlack);
    screen_.ShowCursor(true);
    screen_.Locate(row_, col_);
    screen_.Print(std::string(static_cast<std::size_t>(std::max(maxLength_, 0)), ' '));
    screen_.Locate(row_, col_);
    screen_.Print(Shown(text_, masked_));
    screen_.Locate(row_, col_);
  }

  // Full is what stops Append: ReadPassword drops printable keys once it is true, so the text
  // never grows past maxLength.
  bool Full() const { return static_cast<int>(text_.size()) >= maxLength_; }

  void Append(char c) {
    text_.push_back(c);
    screen_.Locate(row_, CellOf(text_.size() - 1));
    screen_.Print(std::string(1, masked_ ? kMaskChar : c));
    // On the key that fills the field, the cursor is hidden and the whole field is printed again
    // from its first cell.
    if (Full()) {
      screen_.ShowCursor(false);
      screen_.Locate(row_, col_);
      screen_.Print(Shown(text_, masked_));
    }
  }

  void Backspace() {
    if (text_.empty()) return;
    text_.pop_back();
    const int cell = CellOf(text_.size());
    screen_.Locate(row_, cell);
    screen_.Print(" ");
    screen_.Locate(row_, cell);
    // The cursor is shown again here because filling the field had hidden it.
    screen_.ShowCursor(true);
  }

  void Cancel() {
    screen_.SetColour(platform::Colour::kYellow, screenBack_);
    screen_.ShowCursor(false);
  }

  std::string Finish() {
    screen_.SetColour(platform::Colour::kLightGrey, screenBack_);
    screen_.ShowCursor(false);
    if (masked_) {
      std::string shown = Shown(text_, true);
      // Padding to eight cells blanks at least that much of the field: a 5-character password
      // prints five stars and three blanks.
      if (static_cast<int>(shown.size()) < kMaskedFinishCells) shown.resize(kMaskedFinishCells, ' ');
      screen_.Locate(row_, col_);
      screen_.PrintLine(shown);
    }
    return text_;
  }

 private:
  int CellOf(std::size_t index) const { return col_ + static_cast<int>(index); }

  platform::TextScreen& screen_;
  platform::Colour screenBack_;
  int row_;
  int col_;
  bool masked_;
  int maxLength_;
  std::string text_;
};

}  // namespace

std::optional<std::string> ReadPassword(platform::TextScreen& screen, platform::Keyboard& keyboard,
                                        platform::Colour screenBack, FieldPosition at, EntryMode mode,
                                        int maxLength, std::string_view initial) {
  const bool masked = mode == EntryMode::kMasked;
  // The cursor position must be read before Paint, which moves the cursor into the field.
  if (at.row == 0) at.row = screen.CursorRow();
  if (at.col == 0) at.col = screen.CursorCol();

  EntryField field(screen, screenBack, at.row, at.col, masked, maxLength,
                   StartText(initial, masked, maxLength));
  field.Paint();
  for (;;) {
    const platform::Key key = keyboard.WaitKey();
    if (key.IsExtended()) continue;  // cursor and function keys mean nothing here
    const char c = key.Char();
    // Esc, Enter and Backspace are tested before Refused, so no mode can filter them out.
    if (key == platform::keys::kEsc) {
      field.Cancel();
      return std::nullopt;
    }
    if (key == platform::keys::kEnter) return field.Finish();
    if (key == platform::keys::kBackspace) {
      field.Backspace();
      continue;
    }
    // A refused key, or one typed into a full field, is dropped without any sound or message.
    if (Refused(mode, c) || field.Full()) continue;
    field.Append(c);
  }
}

}  // namespace ui
