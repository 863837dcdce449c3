#pragma once
// Helpers for driving services that send Morse under the fake devices.

#include <string>
#include <string_view>

#include "morse/elements.h"
#include "support/harness.h"

namespace practice_tests {

// Keys due far apart on the fake clock. A sending pass discards the keys
// already waiting when it starts and reads one between characters; keys
// that fall due only when a wait asks for them reach the wait they are meant
// for.
class PacedKeys {
 public:
  explicit PacedKeys(testing_support::Harness& h) : h_(h) {}
  PacedKeys& Type(std::string_view text) { return Press(text); }
  PacedKeys& Press(const testing_support::Keystrokes& keys, int times = 1) {
    for (int i = 0; i < times; ++i) {
      for (const platform::Key key : keys.keys) {
        due_ += kStepSeconds;
        h_.PressAt(due_, key);
      }
    }
    return *this;
  }

 private:
  static constexpr double kStepSeconds = 10000;
  testing_support::Harness& h_;
  double due_ = 0;
};

// The symbols the recorded tones spell, in the sending frequency: a pause of
// two dits ends a character, a character of no tones is a space.
inline std::string SentSymbols(const testing_support::Harness& h) {
  const platform::Ticks dit = morse::TimingFor(h.app.settings).dit;
  std::string text;
  std::string pattern;
  for (const auto& e : h.sound.events) {
    if (e.kind == testing_support::SoundEvent::kTone && e.frequency == h.app.settings.frequency) {
      pattern += e.ticks < 2 * dit ? 'i' : 'a';
    } else if (e.kind == testing_support::SoundEvent::kPause && e.ticks > 1.5 * dit && e.ticks < 2.5 * dit) {
      char symbol = ' ';
      if (!pattern.empty()) {
        symbol = '~';  // no pattern of the table
        for (int row = 1; row <= core::kCodeRows; ++row) {
          if (h.app.tables.codeTable[static_cast<std::size_t>(row)].pattern == pattern) {
            symbol = h.app.tables.codeTable[static_cast<std::size_t>(row)].symbol;
            break;
          }
        }
      }
      text += symbol;
      pattern.clear();
    }
  }
  return text;
}

}  // namespace practice_tests
