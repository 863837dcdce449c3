#include "platform/kitty_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any key report or reply; a run without its final byte is
// broken and dropped rather than held for ever.
constexpr std::size_t kLongestSequence = 64;
constexpr std::uint32_t kLargestCode = 0x10FFFF;
constexpr unsigned kShiftBit = 1;
constexpr unsigned kCtrlBit = 4;
// The protocol's codes for keys that type nothing (modifiers, keypad, media
// keys) lie in Unicode's private use area.
constexpr std::uint32_t kFirstPrivateCode = 0xE000;
constexpr std::uint32_t kLastPrivateCode = 0xF8FF;

struct KeyName {
  std::string_view name;
  std::string_view shown;
  std::uint32_t code;
};
constexpr std::array kKeyNames = {
    KeyName{"space", "Space", ' '},
    KeyName{"left-ctrl", "Left Ctrl", kitty::kLeftCtrl},
    KeyName{"ctrl", "Left Ctrl", kitty::kLeftCtrl},
    KeyName{"right-ctrl", "Right Ctrl", kitty::kRightCtrl},
    KeyName{"left-shift", "Left Shift", kitty::kLeftShift},
    KeyName{"shift", "Left Shift", kitty::kLeftShift},
    KeyName{"right-shift", "Right Shift", kitty::kRightShift},
    KeyName{"left-alt", "Left Alt", kitty::kLeftAlt},
    KeyName{"alt", "Left Alt", kitty::kLeftAlt},
    KeyName{"right-alt", "Right Alt", kitty::kRightAlt},
};

// A number of a sequence's parameters; nothing when it is not one or too
// large to be a code. An empty one is the protocol's default.
std::optional<std::uint32_t> Number(std::string_view digits, std::uint32_t empty) {
  if (digits.empty()) return empty;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > kLargestCode) return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// A key report: CSI code[:alternates] ; modifiers[:event] [; text] final.
std::optional<KittyKey> KeyReport(std::string_view params, char final) {
  const std::vector<std::string_view> fields = Split(params, ';');
  const auto code = Number(Split(fields[0], ':')[0], 1);
  if (!code) return std::nullopt;
  std::uint32_t modifiers = 1;
  std::uint32_t event = 1;
  if (fields.size() > 1) {
    const std::vector<std::string_view> parts = Split(fields[1], ':');
    const auto mods = Number(parts[0], 1);
    const auto type = parts.size() > 1 ? Number(parts[1], 1) : std::optional<std::uint32_t>(1);
    if (!mods || !type) return std::nullopt;
    modifiers = std::max<std::uint32_t>(*mods, 1);
    event = *type >= 1 && *type <= 3 ? *type : 1;
  }
  return KittyKey{*code, final, modifiers - 1, static_cast<KeyAction>(event), false};
}

// A whole control sequence: CSI, then `params`, then `final`.
std::optional<KittyInput> ControlSequence(std::string_view params, char final) {
  if (!params.empty() && params[0] == '?') {
    if (final == 'c') return DeviceAttributesReply{};
    if (final != 'u') return std::nullopt;
    const auto flags = Number(params.substr(1), 0);
    if (!flags) return std::nullopt;
    return KittyFlagsReply{*flags};
  }
  // Other private forms, and the cursor position report (CSI row;col R),
  // which would pass for an old F3.
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;
  if (std::string_view("u~ABCDEFHPQS").find(final) == std::string_view::npos) return std::nullopt;
  if (std::any_of(params.begin(), params.end(), [](char c) { return c < '0' || c > ';'; })) {
    return std::nullopt;
  }
  if (auto key = KeyReport(params, final)) return *key;
  return std::nullopt;
}

// How many bytes the UTF-8 character starting with `lead` takes; 0 when
// `lead` starts none.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<std::uint32_t> Utf8Code(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) return lead;
  std::uint32_t code = lead & (0x7FU >> bytes.size());
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3FU);
  }
  return code;
}

KittyKey PlainPress(std::uint32_t code, unsigned modifiers = 0) {
  return KittyKey{code, 'u', modifiers, KeyAction::kPress, true};
}

// The items of a stream: each function takes the bytes from an item's
// start, adds what it is to `out` (when it is anything) and returns how many
// bytes it took; 0 when its end is still to come.

std::size_t PlainCharacter(std::string_view rest, std::vector<KittyInput>& out) {
  const std::size_t length = Utf8Length(static_cast<unsigned char>(rest[0]));
  if (length == 0) return 1;  // not UTF-8: dropped
  if (rest.size() < length) return 0;
  if (const auto code = Utf8Code(rest.substr(0, length))) out.emplace_back(PlainPress(*code));
  return length;
}

std::size_t ControlSequenceItem(std::string_view rest, std::vector<KittyInput>& out) {
  std::size_t end = 2;
  while (end < rest.size() && end < kLongestSequence && rest[end] >= 0x20 && rest[end] <= 0x3F) ++end;
  if (end == rest.size() && end < kLongestSequence) return 0;
  if (end < rest.size() && rest[end] >= 0x40 && rest[end] <= 0x7E) {
    if (auto input = ControlSequence(rest.substr(2, end - 2), rest[end])) out.push_back(*input);
    return end + 1;
  }
  return end;  // broken: what follows is read afresh
}

std::size_t NextItem(std::string_view rest, std::vector<KittyInput>& out) {
  if (rest[0] != kEsc) return PlainCharacter(rest, out);
  if (rest.size() < 2) return 0;
  switch (rest[1]) {
    case '[': return ControlSequenceItem(rest, out);
    case 'O':
      if (rest.size() < 3) return 0;
      out.emplace_back(KittyKey{1, rest[2], 0, KeyAction::kPress, true});
      return 3;
    case kEsc: out.emplace_back(PlainPress(27)); return 1;
    default: {
      // Alt with a character, as terminals have always sent it.
      const auto next = static_cast<unsigned char>(rest[1]);
      if (next < 0x80) out.emplace_back(PlainPress(next, 2));
      return 2;
    }
  }
}

std::optional<Key> TypedByCode(const KittyKey& key) {
  switch (key.code) {
    case 27: return keys::kEsc;
    case 13: return keys::kEnter;
    case 9: return keys::kTab;
    case 8:
    case 127: return keys::kBackspace;
    default: break;
  }
  if (key.code >= kFirstPrivateCode && key.code <= kLastPrivateCode) return std::nullopt;
  if (key.code >= 'a' && key.code <= 'z') {
    const auto letter = static_cast<char>(key.code);
    if ((key.modifiers & kCtrlBit) != 0) return Key(static_cast<char>(letter - 'a' + 1));
    if ((key.modifiers & kShiftBit) != 0) return Key(letter).Upper();
  }
  return DecodeCharacter(static_cast<char32_t>(key.code));
}

}  // namespace

namespace kitty {
std::string Push(unsigned flags) { return "\x1b[>" + std::to_string(flags) + "u"; }
}  // namespace kitty

std::vector<KittyInput> KittyParser::Feed(std::string_view bytes) {
  held_ += bytes;
  std::vector<KittyInput> out;
  std::size_t i = 0;
  while (i < held_.size()) {
    const std::size_t used = NextItem(std::string_view(held_).substr(i), out);
    if (used == 0) break;
    i += used;
  }
  held_.erase(0, i);
  return out;
}

std::vector<KittyInput> KittyParser::Flush() {
  std::vector<KittyInput> out;
  if (HoldsLoneEsc()) {
    out.emplace_back(PlainPress(27));
    held_.clear();
  }
  return out;
}

TerminalContactKeys TerminalContactKeys::DefaultPaddles() {
  return {{{kitty::kLeftCtrl, Contact::kDit},
           {kitty::kRightCtrl, Contact::kDah},
           {'[', Contact::kDit},
           {']', Contact::kDah}}};
}

TerminalContactKeys TerminalContactKeys::StraightOn(std::uint32_t code) {
  return {{{code, Contact::kStraight}}};
}

std::optional<std::uint32_t> KittyKeyCode(std::string_view name) {
  for (const KeyName& key : kKeyNames) {
    if (name == key.name) return key.code;
  }
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
    // The protocol reports a letter by its lower case, whatever Shift does.
    return static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(name[0])));
  }
  return std::nullopt;
}

std::string KittyKeyName(std::uint32_t code) {
  for (const KeyName& key : kKeyNames) {
    if (code == key.code) return std::string(key.shown);
  }
  if (code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
  return "key " + std::to_string(code);
}

std::optional<KeyInputEvent> KeyInputFromKitty(const KittyKey& key, const TerminalContactKeys& contacts,
                                               std::chrono::duration<double> at) {
  if (key.final == 'u' && !key.plain) {
    for (const auto& binding : contacts.bindings) {
      if (binding.code != key.code) continue;
      if (key.action == KeyAction::kRepeat) return std::nullopt;
      return ContactEvent{binding.contact, key.action == KeyAction::kPress, at};
    }
  }
  if (key.action == KeyAction::kRelease) return std::nullopt;
  std::optional<Key> typed;
  if (key.final == 'u') {
    typed = TypedByCode(key);
  } else if (key.final == '~') {
    typed = DecodeEscapeSequence("[" + std::to_string(key.code) + "~");
  } else {
    typed = DecodeEscapeSequence(std::string("[") + key.final);
  }
  if (!typed) return std::nullopt;
  return TypedKey{*typed};
}

}  // namespace platform
