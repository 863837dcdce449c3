#include "platform/key_input_choice.h"

#include <utility>

namespace platform {

namespace {

// Takes one trailing ",straight=KEY", ",dit=KEY", ",dah=KEY" or ",grab" off
// `text` into `choice`; false when the tail is none of them (it is then a
// part of the device's name, which may hold commas) or sets one twice.
enum class Tail { kNone, kTaken, kTwice };
Tail TakeTail(std::string_view& text, KeyInputChoice& choice) {
  const auto comma = text.rfind(',');
  if (comma == std::string_view::npos) return Tail::kNone;
  const std::string_view tail = text.substr(comma + 1);
  const auto set = [&](std::string& field, std::string_view prefix) {
    if (!tail.starts_with(prefix)) return Tail::kNone;
    if (!field.empty() || tail.size() == prefix.size()) return Tail::kTwice;
    field = tail.substr(prefix.size());
    return Tail::kTaken;
  };
  Tail taken = Tail::kNone;
  if (tail == "grab") {
    taken = choice.grab ? Tail::kTwice : Tail::kTaken;
    choice.grab = true;
  }
  for (const auto& [field, prefix] :
       {std::pair<std::string*, std::string_view>{&choice.straight, "straight="},
        {&choice.dit, "dit="},
        {&choice.dah, "dah="}}) {
    if (taken == Tail::kNone) taken = set(*field, prefix);
  }
  if (taken == Tail::kTaken) text = text.substr(0, comma);
  return taken;
}

}  // namespace

std::optional<KeyInputChoice> ParseKeyInput(std::string_view text) {
  KeyInputChoice choice;
  for (Tail tail = TakeTail(text, choice); tail != Tail::kNone; tail = TakeTail(text, choice)) {
    if (tail == Tail::kTwice) return std::nullopt;
  }
  // A straight key or a pair of paddles, never both nor half a pair.
  if (!choice.straight.empty() && (!choice.dit.empty() || !choice.dah.empty())) return std::nullopt;
  if (choice.dit.empty() != choice.dah.empty()) return std::nullopt;
  const auto colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  choice.device = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  if (kind == "terminal") {
    if (colon != std::string_view::npos) return std::nullopt;
    choice.kind = KeyInputKind::kTerminal;
  } else if (kind == "evdev" || kind == "input") {
    choice.kind = KeyInputKind::kInputDevice;
  } else if (kind == "serial") {
    choice.kind = KeyInputKind::kSerial;
  } else if (kind == "midi") {
    choice.kind = KeyInputKind::kMidi;
  } else if (kind == "audio") {
    choice.kind = KeyInputKind::kAudio;
    // A tone heard is a straight key of itself.
    if (!choice.straight.empty() || !choice.dit.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Only an input device can be taken from the rest of the system.
  if (choice.grab && choice.kind != KeyInputKind::kInputDevice) return std::nullopt;
  if ((choice.kind == KeyInputKind::kInputDevice || choice.kind == KeyInputKind::kSerial) &&
      choice.device.empty()) {
    return std::nullopt;
  }
  return choice;
}

std::string_view KeyInputNeeds(KeyInputKind kind) {
  switch (kind) {
    case KeyInputKind::kTerminal:
      return "a terminal that reports key releases (the kitty keyboard protocol: kitty, foot, WezTerm, "
             "Ghostty), not through tmux or screen";
    case KeyInputKind::kInputDevice:
      return "read access to the keyboard or key adapter under /dev/input: your user in the 'input' group";
    case KeyInputKind::kSerial:
      return "a serial port (a USB-serial adapter) with the key on CTS, DSR, DCD or RI against DTR or RTS, "
             "and your user in the 'dialout' group";
    case KeyInputKind::kMidi:
      return "a MIDI key adapter and the ALSA sequencer (the snd-seq module, /dev/snd/seq)";
    case KeyInputKind::kAudio:
      return "a sound input that PulseAudio or PipeWire records from (a microphone, or a line input with "
             "the practice oscillator on it), and a tone between 300 and 1200 Hz";
  }
  return "";
}

}  // namespace platform
