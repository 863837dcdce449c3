/*
 * Turns a KeyInputChoice into an open KeySource. OpenKeySource switches on the chosen kind, and
 * each opener fills that source's options from the choice. The contact names in the choice go
 * through Bindings, which decides between a straight key and paddles and converts each name with
 * the source's own parser. When the choice names no contacts, the source keeps its default ones.
 * Every failure reaches the caller as a KeySourceError whose text is meant for the student.
 */
#include "devices/key_sources.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "devices/audio_key_source.h"
#include "devices/evdev_key_source.h"
#include "devices/midi_key_source.h"
#include "devices/pulse_capture.h"
#include "devices/serial_key_source.h"
#include "devices/terminal_key_source.h"

namespace platform {
namespace {

struct Named {
  Contact contact;
  std::string name;
};

// The contacts the choice names, each through `code`, which refuses a name
// with `names` (the ones it takes); nothing when it names none.
template <typename Code>
std::optional<std::vector<std::pair<Code, Contact>>> Bindings(
    const KeyInputChoice& choice, const std::function<std::optional<Code>(const std::string&)>& code,
    const std::string& names) {
  // A straight key name wins over paddle names, and naming only one paddle throws. For example,
  // dit "left-ctrl" with an empty dah throws, while straight "q" alongside dit names gives a
  // single straight binding and ignores the dits.
  std::vector<Named> named;
  if (!choice.straight.empty()) {
    named.push_back({Contact::kStraight, choice.straight});
  } else if (!choice.dit.empty() || !choice.dah.empty()) {
    if (choice.dit.empty() || choice.dah.empty())
      throw KeySourceError("Name both paddles: the dit's and the dah's.");
    named.push_back({Contact::kDit, choice.dit});
    named.push_back({Contact::kDah, choice.dah});
  } else {
    return std::nullopt;
  }
  std::vector<std::pair<Code, Contact>> bindings;
  for (const Named& one : named) {
    const auto found = code(one.name);
    // The first name the parser rejects throws, and the message lists the accepted names the
    // caller passed.
    if (!found) throw KeySourceError("\"" + one.name + "\" is none of " + names + ".");
    bindings.emplace_back(*found, one.contact);
  }
  return bindings;
}

// Accepts decimal digits only, at most three, so "60" gives 60, while "128", "-1" and "c4" give
// nothing.
std::optional<int> MidiNoteNumber(const std::string& name) {
  if (name.empty() || name.size() > 3 || name.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int note = std::stoi(name);
  if (note > 127) return std::nullopt;
  return note;
}

// The default bindings are cleared only when the choice names keys; otherwise TerminalKeyOptions
// keeps the contacts it starts with.
std::unique_ptr<KeySource> OpenTerminal(const KeyInputChoice& choice, Clock& clock, Terminal* terminal) {
  TerminalKeyOptions options;
  options.terminal = terminal;
  const auto bindings = Bindings<std::uint32_t>(
      choice, [](const std::string& name) { return KittyKeyCode(name); },
      "the terminal's keys (one character, space, left-ctrl, right-ctrl, left-shift, right-shift, left-alt, "
      "right-alt)");
  if (bindings) {
    options.contacts.bindings.clear();
    for (const auto& [code, contact] : *bindings) options.contacts.bindings.push_back({code, contact});
  }
  return std::make_unique<TerminalKeySource>(clock, options);
}

// choice.device may be a path or a part of a device name; EvdevKeySource decides which by looking
// for a slash.
std::unique_ptr<KeySource> OpenInputDevice(const KeyInputChoice& choice, Clock& clock) {
  EvdevOptions options;
  options.device = choice.device;
  options.grab = choice.grab;
  const auto bindings = Bindings<std::uint16_t>(
      choice, [](const std::string& name) { return EvdevKeyCode(name); },
      "the input device's keys (a letter or digit, [, ], space, left-ctrl, right-ctrl, left-shift, "
      "right-shift, left-alt, right-alt, or a key code)");
  if (bindings) {
    options.contacts.bindings.clear();
    for (const auto& [code, contact] : *bindings) options.contacts.bindings.push_back({code, contact});
  }
  return std::make_unique<EvdevKeySource>(clock, options);
}

std::unique_ptr<KeySource> OpenSerial(const KeyInputChoice& choice, Clock& clock) {
  SerialOptions options;
  options.port = choice.device;
  const auto bindings = Bindings<int>(
      choice, [](const std::string& name) { return SerialLine(name); },
      "the modem lines (cts, dsr, dcd, ri)");
  if (bindings) {
    options.contacts.bindings.clear();
    for (const auto& [line, contact] : *bindings) options.contacts.bindings.push_back({line, contact});
  }
  return std::make_unique<SerialKeySource>(clock, options);
}

std::unique_ptr<KeySource> OpenMidi(const KeyInputChoice& choice, Clock& clock) {
  MidiContactNotes contacts = MidiContactNotes::DefaultPaddles();
  // MidiNoteNumber is passed directly and converted to the std::function that Bindings takes.
  const auto bindings = Bindings<int>(choice, MidiNoteNumber, "the MIDI notes (0 to 127)");
  if (bindings) {
    contacts.bindings.clear();
    for (const auto& [note, contact] : *bindings) contacts.bindings.push_back({note, contact});
  }
  // OpenAlsaMidiNotes runs first and may throw before the source exists; an empty device listens
  // to every sender.
  return std::make_unique<MidiKeySource>(clock, OpenAlsaMidiNotes(choice.device), contacts);
}

std::unique_ptr<KeySource> OpenAudio(const KeyInputChoice& choice, Clock& clock) {
  std::string error;
  // OpenPulseCapture fills `error` when it returns null, and that text is placed in the message
  // below.
  std::unique_ptr<SoundCapture> capture = OpenPulseCapture(error, choice.device);
  if (!capture) {
    throw KeySourceError("The sound input " + (choice.device.empty() ? std::string() : choice.device + " ") +
                         "could not be opened (" + error + "). It needs " +
                         std::string(KeyInputNeeds(KeyInputKind::kAudio)) + ".");
  }
  return std::make_unique<AudioKeySource>(clock, std::move(capture),
                                          choice.device.empty() ? "the default sound input" : choice.device);
}

}  // namespace

std::unique_ptr<KeySource> OpenKeySource(const KeyInputChoice& choice, Clock& clock, Terminal* terminal) {
  switch (choice.kind) {
    case KeyInputKind::kTerminal: return OpenTerminal(choice, clock, terminal);
    case KeyInputKind::kInputDevice: return OpenInputDevice(choice, clock);
    case KeyInputKind::kSerial: return OpenSerial(choice, clock);
    case KeyInputKind::kMidi: return OpenMidi(choice, clock);
    case KeyInputKind::kAudio: return OpenAudio(choice, clock);
  }
  // Reached only if kind holds a value outside the listed enumerators, since every case above
  // returns.
  throw KeySourceError("No such key input.");
}

}  // namespace platform
