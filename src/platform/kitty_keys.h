#pragma once
// The terminal as a Morse key: the kitty keyboard protocol, which reports
// each key's press and release (kitty, foot, WezTerm, Ghostty and others
// speak it). Pure: bytes in, key reports out, so every sequence is tested
// without a terminal; devices/terminal_key_source.* talks to the terminal.
//
// The protocol in brief (its flags are pushed on a stack the terminal keeps
// for the screen, and popped to give the terminal back as it was):
//   CSI > flags u     push: 1 disambiguates Esc and Alt, 2 reports repeats
//                     and releases, 8 reports every key as an escape code,
//                     so a modifier alone (Ctrl) is a key of its own
//   CSI < u           pop
//   CSI ? u           query: a terminal that speaks the protocol answers
//                     CSI ? flags u; following it with the primary device
//                     attributes request (CSI c), which every terminal
//                     answers, tells one that does not from one still busy
//   CSI code[:alternates] ; modifiers[:event] [; text] u
//                     a key: its Unicode code point or a code of the
//                     protocol's own table (Left Ctrl 57442, Right Ctrl
//                     57448...), modifiers 1 + shift 1, alt 2, ctrl 4...,
//                     event 1 press (the default), 2 repeat, 3 release
//   CSI 1;mods:event A (B C D H F P Q S), CSI n;mods:event ~
//                     the keys that keep their old forms: arrows, Home,
//                     End, F1 to F12, Insert, Delete, Page Up and Down

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/key.h"
#include "platform/key_source.h"

namespace platform {

namespace kitty {
inline constexpr unsigned kDisambiguate = 1;
inline constexpr unsigned kEventTypes = 2;
inline constexpr unsigned kAllKeysAsEscapes = 8;
// What a sending drill pushes: releases, and Ctrl alone as a key.
inline constexpr unsigned kKeyingFlags = kDisambiguate | kEventTypes | kAllKeysAsEscapes;

// Asks whether the protocol is spoken; the device attributes answer closes
// the reply either way.
inline constexpr std::string_view kQuery = "\x1b[?u\x1b[c";
inline constexpr std::string_view kPop = "\x1b[<u";
// Gives a terminal's answer after the pop time to arrive, so that nothing
// the protocol sent is left for the trainer's own key reading.
inline constexpr std::string_view kDeviceAttributes = "\x1b[c";
std::string Push(unsigned flags);

// Codes of the protocol's table for keys that type nothing.
inline constexpr std::uint32_t kLeftShift = 57441;
inline constexpr std::uint32_t kLeftCtrl = 57442;
inline constexpr std::uint32_t kLeftAlt = 57443;
inline constexpr std::uint32_t kRightShift = 57447;
inline constexpr std::uint32_t kRightCtrl = 57448;
inline constexpr std::uint32_t kRightAlt = 57449;
}  // namespace kitty

enum class KeyAction : std::uint8_t { kPress = 1, kRepeat = 2, kRelease = 3 };

// One key report. `final` is the sequence's last byte: 'u' for a key by its
// code, '~' or a letter for the old forms (code 1 for the letters). A plain
// character, as a terminal sends it before the push or without the
// protocol, is a press of its code with final 'u' and `plain` set.
struct KittyKey {
  std::uint32_t code = 0;
  char final = 'u';
  unsigned modifiers = 0;  // the bits: shift 1, alt 2, ctrl 4, super 8...
  KeyAction action = KeyAction::kPress;
  bool plain = false;

  bool operator==(const KittyKey&) const = default;
};

// CSI ? flags u: the terminal speaks the protocol, with these flags now.
struct KittyFlagsReply {
  unsigned flags = 0;

  bool operator==(const KittyFlagsReply&) const = default;
};

// CSI ? ... c: the device attributes, the answer that closes a query.
struct DeviceAttributesReply {
  bool operator==(const DeviceAttributesReply&) const = default;
};

using KittyInput = std::variant<KittyKey, KittyFlagsReply, DeviceAttributesReply>;

// Takes bytes as they arrive, in pieces of any size: a sequence split
// between two reads is held until its end comes. Anything that is no key and
// no reply (other answers, broken sequences) is dropped.
class KittyParser {
 public:
  std::vector<KittyInput> Feed(std::string_view bytes);
  // Whether bytes are held as the start of a sequence.
  bool Pending() const { return !held_.empty(); }
  // Whether all that is held is an Esc, which may be the Esc key itself.
  bool HoldsLoneEsc() const { return held_ == "\x1b"; }
  // Gives out a lone Esc held when no more came, as the Esc key (a terminal
  // that speaks the protocol never sends one). A sequence begun further is
  // kept for its end.
  std::vector<KittyInput> Flush();

 private:
  std::string held_;
};

// Which keys are the key's contacts, by their codes in the protocol's table
// (final 'u').
struct TerminalContactKeys {
  struct Binding {
    std::uint32_t code;
    Contact contact;
  };
  std::vector<Binding> bindings;

  // Paddles on Left and Right Ctrl, as USB key adapters send them, and on
  // [ and ] for a keyboard alone.
  static TerminalContactKeys DefaultPaddles();
  // A straight key on one key.
  static TerminalContactKeys StraightOn(std::uint32_t code);
};

// The code of a key named on the command line or in the settings: one
// character ("[", "z"), or a name (space, left-ctrl, right-ctrl, left-shift,
// right-shift, left-alt, right-alt; ctrl and shift alone mean the left one).
// Nothing for a name it does not know.
std::optional<std::uint32_t> KittyKeyCode(std::string_view name);
// The name KittyKeyCode takes for a code, for the screen ("Left Ctrl", "[").
std::string KittyKeyName(std::uint32_t code);

// A key report as the drill sees it: a contact's press or release (repeats
// are nothing: the contact is already down), any other key's press as the
// key it types (Esc, Enter, letters, Ctrl with a letter as its control
// character); nothing for keys that type nothing, and for releases.
std::optional<KeyInputEvent> KeyInputFromKitty(const KittyKey& key, const TerminalContactKeys& contacts,
                                               std::chrono::duration<double> at);

}  // namespace platform
