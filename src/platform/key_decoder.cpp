/*
 * Turns the three kinds of terminal input into the program's PC-style keys: curses key codes,
 * typed code points, and the bytes after an Esc that curses left undecoded. The functions share no
 * state, and DecodeEscapeSequence checks IsCompleteEscapeSequence first, so a caller can hold
 * bytes until that says the sequence is whole. A key the PC had no scan letter for becomes an
 * extended key with kUnknownScan; an event that is no key gives nothing.
 */
#include "platform/key_decoder.h"

#include <curses.h>

#include "platform/keyboard.h"
#include "platform/terminal_glyphs.h"

namespace platform {
namespace {

Key Extended(char scan) { return Key::Extended(scan); }

// The PC's scan letters of F1 to F12.
Key FunctionKey(int number) {
  // F1 to F10 are consecutive scan letters counted from ';', so F3 is ';' + 2, which is '='.
  if (number >= 1 && number <= 10) return Extended(static_cast<char>(';' + number - 1));
  if (number == 11) return Extended('\x85');
  if (number == 12) return Extended('\x86');
  return Extended(kUnknownScan);
}

// A CSI sequence ends on a byte from '@' to '~'; digits and ';' come before it.
bool IsFinalByte(char c) { return c >= '@' && c <= '~'; }

// "[n~" sequences of the VT220 family.
Key DecodeTildeSequence(int number) {
  switch (number) {
    case 1:
    case 7: return keys::kHome;
    case 2: return Extended('R');
    case 3: return keys::kDel;
    case 4:
    case 8: return keys::kEnd;
    case 5: return keys::kPageUp;
    case 6: return keys::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    // The numbering skips 16 and 22, so 11 to 15 are F1 to F5, 17 to 21 are F6 to F10 (17 - 11 =
    // 6), and 23 and 24 are F11 and F12.
    case 15: return FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKey(number - 11);
    case 23:
    case 24: return FunctionKey(number - 12);
    default: return Extended(kUnknownScan);
  }
}

}  // namespace

std::optional<Key> DecodeKeyCode(int keyCode) {
  switch (keyCode) {
    case KEY_UP: return keys::kUp;
    case KEY_DOWN: return keys::kDown;
    case KEY_LEFT: return keys::kLeft;
    case KEY_RIGHT: return keys::kRight;
    case KEY_HOME:
    case KEY_A1: return keys::kHome;
    case KEY_END:
    case KEY_C1: return keys::kEnd;
    case KEY_PPAGE:
    case KEY_A3: return keys::kPageUp;
    case KEY_NPAGE:
    case KEY_C3: return keys::kPageDown;
    case KEY_DC: return keys::kDel;
    case KEY_IC: return Extended('R');
    case KEY_BACKSPACE: return keys::kBackspace;
    case KEY_ENTER: return keys::kEnter;
    case KEY_B2: return Extended('L');  // keypad 5, as the PC reports it
    case KEY_RESIZE:
    // A resize or mouse event carries no key, so the caller gets nothing to act on.
    case KEY_MOUSE: return std::nullopt;
    default: break;
  }
  // KEY_F(n) is KEY_F0 + n, so the subtraction gives n; anything from KEY_F(13) up falls through
  // to the unknown key.
  if (keyCode >= KEY_F(1) && keyCode <= KEY_F(12)) return FunctionKey(keyCode - KEY_F0);
  return Extended(kUnknownScan);
}

std::optional<Key> DecodeCharacter(char32_t ch) {
  if (ch == '\n' || ch == '\r') return keys::kEnter;
  if (ch == 127 || ch == 8) return keys::kBackspace;
  // Ctrl+Space sends NUL, which began an extended key and is no key alone.
  if (ch == 0) return std::nullopt;
  // ASCII passes as its own byte, control characters such as Tab included.
  if (ch < 128) return Key(static_cast<char>(ch));
  // A negative result means the code page has no byte for this character.
  const int byte = UnicodeToCp437(ch);
  if (byte < 0) return std::nullopt;
  return Key(static_cast<char>(byte));
}

bool IsCompleteEscapeSequence(std::string_view afterEsc) {
  // An introducer and a final byte at least: "[" alone is still incomplete, while "[A" is whole.
  if (afterEsc.size() < 2 || (afterEsc[0] != '[' && afterEsc[0] != 'O')) return false;
  return IsFinalByte(afterEsc.back());
}

std::optional<Key> DecodeEscapeSequence(std::string_view afterEsc) {
  if (!IsCompleteEscapeSequence(afterEsc)) return std::nullopt;
  const char final = afterEsc.back();
  // Modifiers ("[1;5C" is Ctrl+Right) do not change which key it is.
  const std::string_view params = afterEsc.substr(1, afterEsc.size() - 2);
  switch (final) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'E': return Extended('L');
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    // Only the "O" form reports Enter; "[M" is the unknown key.
    case 'M': return afterEsc[0] == 'O' ? keys::kEnter : Extended(kUnknownScan);
    case '~': {
      int number = 0;
      // Only the digits before the first ';' count, so "[3;5~" is Del just as "[3~" is; empty
      // parameters give 0 and thus the unknown key.
      for (char c : params) {
        if (c == ';') break;
        // The cap keeps the number from overflowing: a longer run of digits, or any non-digit, is
        // the unknown key.
        if (c < '0' || c > '9' || number > 1000) return Extended(kUnknownScan);
        number = number * 10 + (c - '0');
      }
      return DecodeTildeSequence(number);
    }
    default: return Extended(kUnknownScan);
  }
}

}  // namespace platform
