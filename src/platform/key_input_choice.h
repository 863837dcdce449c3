#pragma once
// Which key input the student chose, as the command line and the settings
// name it: the kind of source, its device, and the keys, lines or notes that
// are the contacts. Opening it is the devices' business (OpenKeySource).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class KeyInputKind { kTerminal, kInputDevice, kSerial, kMidi, kAudio };

struct KeyInputChoice {
  KeyInputKind kind = KeyInputKind::kTerminal;
  // The input device's path or a part of its name, the serial port, the
  // MIDI port ("24:0", a client's name; empty: every one that sends), the
  // sound server's source (empty: its default). Not used for the terminal.
  std::string device;
  // A straight key on `straight`, or paddles on `dit` and `dah`, named as
  // the kind names them: a key (a character, space, left-ctrl, right-ctrl,
  // ...), a modem line (cts, dsr, dcd, ri), a MIDI note (0 to 127). All
  // empty: the kind's own paddles.
  std::string straight;
  std::string dit;
  std::string dah;
  // An input device taken for the trainer alone.
  bool grab = false;
};

// "terminal", "evdev:DEVICE" (or "input:DEVICE"), "serial:PORT", "midi" or
// "midi:PORT", each followed by ",straight=KEY" or ",dit=KEY,dah=KEY" and,
// for an input device, ",grab"; or "audio" or "audio:SOURCE", a practice
// oscillator heard, which has no keys to name. Nothing for anything else, an
// input device or serial port without its device, half a pair of paddles,
// or a key and paddles both.
std::optional<KeyInputChoice> ParseKeyInput(std::string_view text);

// The words for --help and the refusal of a bad choice.
inline constexpr std::string_view kKeyInputForms =
    "terminal, evdev:DEVICE, serial:PORT, midi or midi:PORT, with ,straight=KEY or ,dit=KEY,dah=KEY; or "
    "audio or audio:SOURCE";

// What a kind of source needs on the student's machine, in a line or two.
std::string_view KeyInputNeeds(KeyInputKind kind);

}  // namespace platform
