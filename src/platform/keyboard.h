#pragma once
// Keys are short texts, as the program has always read them:
//   ""            no key waiting (Inkey only)
//   one character an ordinary key: Enter is CR (13), Backspace 8, Esc 27
//   NUL + letter  an extended key: "H" Up, "P" Down, "K" Left, "M" Right,
//                 "G" Home, "O" End, "I" Page Up, "Q" Page Down, "S" Del

#include <string>
#include <string_view>

namespace platform {

namespace keys {
inline const std::string kUp{'\0', 'H'};
inline const std::string kDown{'\0', 'P'};
inline const std::string kLeft{'\0', 'K'};
inline const std::string kRight{'\0', 'M'};
inline const std::string kHome{'\0', 'G'};
inline const std::string kEnd{'\0', 'O'};
inline const std::string kPageUp{'\0', 'I'};
inline const std::string kPageDown{'\0', 'Q'};
inline const std::string kDel{'\0', 'S'};
inline const std::string kEnter{"\r"};
inline const std::string kBackspace{"\b"};
inline const std::string kEsc{"\x1b"};
inline const std::string kTab{"\t"};

inline bool IsExtended(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }
}  // namespace keys

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key if one is waiting, otherwise "". For loops that do real work
  // between polls (the sender between tones); never spin on it.
  virtual std::string Inkey() = 0;
  // Blocks until a key arrives. Every "wait for a key" uses this, so an idle
  // program uses no CPU.
  virtual std::string WaitKey() = 0;
};

}  // namespace platform
