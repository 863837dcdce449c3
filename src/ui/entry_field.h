#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace ui {

// Which keys the field takes and how it shows them.
enum class EntryMode {
  kNumbers,  // refuses blanks, "/" and capitals (lower-case letters pass)
  kLetters,  // refuses digits and the signs of a number
  kMixed,    // takes every printable key
  kMasked,   // takes every printable key, shows each as '*', starts empty
};

// Where the field starts; a 0 means the cursor's row or column.
struct FieldPosition {
  int row = 0;
  int col = 0;
};

// The one-line entry field: the text on Enter, nothing on Esc. initial is
// the text to start from (ignored for a masked entry). The field is drawn
// light grey on black; it leaves the screen's background screenBack set.
std::optional<std::string> ReadPassword(platform::TextScreen& screen, platform::Keyboard& keyboard,
                                        platform::Colour screenBack, FieldPosition at, EntryMode mode,
                                        int maxLength, std::string_view initial = {});

}  // namespace ui
