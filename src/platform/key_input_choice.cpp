#include "platform/key_input_choice.h"

namespace platform {

std::optional<KeyInputChoice> ParseKeyInput(std::string_view text) {
  const auto colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string device(colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1));
  KeyInputChoice choice;
  choice.device = device;
  if (kind == "terminal") {
    if (colon != std::string_view::npos) return std::nullopt;
    choice.kind = KeyInputKind::kTerminal;
  } else if (kind == "evdev" || kind == "input") {
    choice.kind = KeyInputKind::kInputDevice;
  } else if (kind == "serial") {
    choice.kind = KeyInputKind::kSerial;
  } else if (kind == "midi") {
    choice.kind = KeyInputKind::kMidi;
    return choice;
  } else {
    return std::nullopt;
  }
  if (choice.kind != KeyInputKind::kTerminal && device.empty()) return std::nullopt;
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
  }
  return "";
}

}  // namespace platform
