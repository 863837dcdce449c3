#pragma once
// Terminal input turned into the program's key texts ("" / one character /
// NUL + scan letter, see keyboard.h). Pure functions, so the whole table can
// be tested without a terminal.

#include <string>
#include <string_view>

namespace platform {

// The extended key the program does not know: NUL + this byte.
inline constexpr char kUnknownScan = '\x01';

// A key code that the terminal library decoded (its KEY_* values). "" for
// events that are no key at all (a resize, the mouse).
std::string DecodeKeyCode(int keyCode);

// A typed character (a Unicode code point). Enter (CR or LF) becomes CR,
// Backspace and DEL become 8; NUL is no key; characters from 128 up become
// their code-page byte, or "" when the code page has none.
std::string DecodeCharacter(char32_t ch);

// The bytes that followed an Esc when they form a cursor or function key
// sequence the terminal library did not decode itself ("[A", "OH", "[3~",
// "[1;5C" ...). "" when the bytes are not such a sequence.
std::string DecodeEscapeSequence(std::string_view afterEsc);

// Whether the bytes after an Esc are a complete sequence: "[" or "O" and then
// parameters up to a final byte.
bool IsCompleteEscapeSequence(std::string_view afterEsc);

}  // namespace platform
