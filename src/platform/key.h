#pragma once
// One key press, as the program has always read keys: an ordinary key is the
// character it types (Enter is CR, Backspace 8, Esc 27); an extended key is
// the PC's scan letter ('H' Up, 'P' Down, 'K' Left, 'M' Right, 'G' Home,
// 'O' End, 'I' Page Up, 'Q' Page Down, 'S' Del, ';' to 'D' F1 to F10).

#include <string>

namespace platform {

class Key {
 public:
  constexpr explicit Key(char typed) : code_(typed) {}
  static constexpr Key Extended(char scan) { return Key(scan, true); }

  constexpr bool IsOrdinary() const { return !extended_; }
  constexpr bool IsExtended() const { return extended_; }
  // Whether this is the ordinary key that types c.
  constexpr bool Is(char c) const { return !extended_ && code_ == c; }
  // The character an ordinary key types; NUL for an extended key.
  constexpr char Char() const { return extended_ ? '\0' : code_; }
  // The scan letter of an extended key; NUL for an ordinary key.
  constexpr char Scan() const { return extended_ ? code_ : '\0'; }
  // Letters a to z only, as the PC did: code-page characters above 127 and
  // extended keys stay as they are.
  constexpr Key Upper() const {
    return !extended_ && code_ >= 'a' && code_ <= 'z' ? Key(static_cast<char>(code_ - 'a' + 'A')) : *this;
  }
  // The key's bytes: its character, or NUL and the scan letter.
  std::string Text() const { return extended_ ? std::string{'\0', code_} : std::string(1, code_); }

  constexpr bool operator==(const Key&) const = default;

 private:
  constexpr Key(char code, bool extended) : code_(code), extended_(extended) {}

  char code_;
  bool extended_ = false;
};

}  // namespace platform
