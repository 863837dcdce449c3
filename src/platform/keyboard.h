#pragma once

#include <optional>

#include "platform/key.h"

namespace platform {

namespace keys {
inline constexpr Key kUp = Key::Extended('H');
inline constexpr Key kDown = Key::Extended('P');
inline constexpr Key kLeft = Key::Extended('K');
inline constexpr Key kRight = Key::Extended('M');
inline constexpr Key kHome = Key::Extended('G');
inline constexpr Key kEnd = Key::Extended('O');
inline constexpr Key kPageUp = Key::Extended('I');
inline constexpr Key kPageDown = Key::Extended('Q');
inline constexpr Key kDel = Key::Extended('S');
inline constexpr Key kEnter{'\r'};
inline constexpr Key kBackspace{'\b'};
inline constexpr Key kEsc{'\x1b'};
inline constexpr Key kTab{'\t'};
}  // namespace keys

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key if one is waiting. For loops that do real work between polls
  // (the sender between tones); never spin on it.
  virtual std::optional<Key> Inkey() = 0;
  // Blocks until a key arrives. Every "wait for a key" uses this, so an idle
  // program uses no CPU.
  virtual Key WaitKey() = 0;
};

}  // namespace platform
