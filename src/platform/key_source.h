#pragma once
// A Morse key or paddle as the machine reports it: contacts closing and
// opening, each with the time it happened. Every kind of key input (the
// terminal's key releases, an input device, a serial port's modem lines,
// MIDI notes) sits behind KeySource, so the sending drill and the keyer never
// know which one the student plugged in.
//
// A microphone or line input (a practice oscillator) comes in as a source
// too, through the decoder's audio front end: its tone's start and end are
// a straight key's contact (Contact::kStraight), which a straight-mode
// keyer passes through unchanged.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/key.h"

namespace platform {

// The contacts a keyer reads. A straight key closes kStraight; paddles close
// kDit (the left paddle of a right-handed operator) and kDah.
enum class Contact : std::uint8_t { kStraight, kDit, kDah };

std::string_view ContactName(Contact contact);

// A contact closing (down) or opening. `at` is on the monotonic clock
// (Clock::MonotonicSeconds): a source stamps each event as close to the
// contact's own moment as the hardware lets it, and the drill turns that into
// the audio clock the keyer runs on.
struct ContactEvent {
  Contact contact = Contact::kStraight;
  bool down = false;
  std::chrono::duration<double> at{0};

  bool operator==(const ContactEvent&) const = default;
};

// A key typed on the terminal while a source holds it (only the terminal's
// own source does): Esc to end the drill, letters for its commands.
struct TypedKey {
  Key key;

  bool operator==(const TypedKey&) const = default;
};

// The source is gone for good (the adapter was pulled out, the terminal
// closed): why, as a short phrase the drill sets inside its own sentence
// ("the serial port has gone away"). Nothing follows it.
struct SourceEnded {
  std::string reason;

  bool operator==(const SourceEnded&) const = default;
};

using KeyInputEvent = std::variant<ContactEvent, TypedKey, SourceEnded>;

// A source that cannot be opened throws this with words for the student:
// what it needs (a permission, a device, a terminal that reports releases)
// and what to try instead.
class KeySourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One open key input. Its constructor opens the device (throwing
// KeySourceError) and its destructor gives it back as it was.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // What the student keys with, for the screen: "paddles on Left and Right
  // Ctrl", "a straight key on CTS of /dev/ttyUSB0".
  virtual std::string Describe() const = 0;
  // Readable when events may be waiting, for the drill's poll(); -1 when the
  // source has none and must be read at the drill's own pace.
  virtual int WaitFd() const = 0;
  // The events that arrived since the last call, oldest first. Does not wait
  // for events (the terminal's source waits a few milliseconds at most, to
  // tell the Esc key from the start of a sequence). After a SourceEnded it
  // returns nothing.
  virtual std::vector<KeyInputEvent> Read() = 0;
  // As of the last Read(), the time on the monotonic clock up to which every
  // contact has been told: a source that hears its key late (a tone's
  // contacts come once the tone has ended) says so, and the drill's time
  // waits for it rather than judge a silence that is still being heard.
  // None: contacts come as they happen.
  virtual std::optional<std::chrono::duration<double>> ToldUpTo() const { return std::nullopt; }
};

}  // namespace platform
