#pragma once
// Terminal input turned into the program's keys (see key.h). Pure functions,
// so the whole table can be tested without a terminal.

#include <optional>
#include <string_view>

#include "platform/key.h"

namespace platform {

// The scan letter of an extended key the program does not know.
inline constexpr char kUnknownScan = '\x01';

// A key code that the terminal library decoded (its KEY_* values). Nothing
// for events that are no key at all (a resize, the mouse).
std::optional<Key> DecodeKeyCode(int keyCode);

// A typed character (a Unicode code point). Enter (CR or LF) becomes CR,
// Backspace and DEL become 8; NUL is no key; characters from 128 up become
// their code-page byte, or nothing when the code page has none.
std::optional<Key> DecodeCharacter(char32_t ch);

// The bytes that followed an Esc when they form a cursor or function key
// sequence the terminal library did not decode itself ("[A", "OH", "[3~",
// "[1;5C" ...). Nothing when the bytes are not such a sequence.
std::optional<Key> DecodeEscapeSequence(std::string_view afterEsc);

// Whether the bytes after an Esc are a complete sequence: "[" or "O" and then
// parameters up to a final byte.
bool IsCompleteEscapeSequence(std::string_view afterEsc);

}  // namespace platform
