// The chosen key input opened by its kind, and refused in words when a key,
// line or note it names is not one the kind has.

#include "devices/key_sources.h"

#include <gtest/gtest.h>

#include <string>

#include "devices/evdev_key_source.h"
#include "devices/serial_key_source.h"

namespace {

using platform::KeyInputChoice;
using platform::KeyInputKind;

// A clock whose readings never change, because OpenKeySource needs a Clock but these cases only
// look at whether opening is refused.
class FixedClock : public platform::Clock {
 public:
  double SecondsSinceMidnight() override { return 0; }
  double MonotonicSeconds() override { return 0; }
  std::string DateText() override { return "01-01-2026"; }
  std::string TimeText() override { return "00:00:00"; }
};

// Returns the KeySourceError's text, or "(opened)" when OpenKeySource returns without throwing, so
// every case compares a string. Any other exception type is not caught here and fails the test.
std::string Refusal(const KeyInputChoice& choice) {
  FixedClock clock;
  try {
    platform::OpenKeySource(choice, clock);
  } catch (const platform::KeySourceError& error) {
    return error.what();
  }
  return "(opened)";
}

// dit and dah default to empty, so straight-key cases name only the device and the straight field.
KeyInputChoice Choice(KeyInputKind kind, std::string device, std::string straight, std::string dit = "",
                      std::string dah = "") {
  KeyInputChoice choice;
  choice.kind = kind;
  choice.device = std::move(device);
  choice.straight = std::move(straight);
  choice.dit = std::move(dit);
  choice.dah = std::move(dah);
  return choice;
}

// Each expected text is only a prefix. The second terminal case names one paddle and leaves the
// other empty, and "128" is one past the top MIDI note.
TEST(OpenKeySource, RefusesNamesTheKindDoesNotHave) {
  const struct {
    KeyInputChoice choice;
    const char* starts;
  } cases[] = {
      {Choice(KeyInputKind::kTerminal, "", "ctl"), "\"ctl\" is none of the terminal's keys"},
      {Choice(KeyInputKind::kTerminal, "", "", "[", ""), "Name both paddles"},
      {Choice(KeyInputKind::kInputDevice, "/dev/input/event0", "", "left-ctrl", "hyper"),
       "\"hyper\" is none of the input device's keys"},
      {Choice(KeyInputKind::kSerial, "/dev/ttyUSB0", "dtr"),
       "\"dtr\" is none of the modem lines (cts, dsr, dcd, ri)"},
      {Choice(KeyInputKind::kMidi, "", "128"), "\"128\" is none of the MIDI notes (0 to 127)"},
      {Choice(KeyInputKind::kMidi, "", "", "1", "x"), "\"x\" is none of the MIDI notes"},
  };
  for (const auto& c : cases) {
    const std::string refusal = Refusal(c.choice);
    // rfind searching from position 0 can only match at 0, so the result is 0 exactly when the
    // refusal begins with the expected words.
    EXPECT_EQ(refusal.rfind(c.starts, 0), 0U) << refusal;
  }
}

// Each kind goes to its own source, whose own words come back.
TEST(OpenKeySource, EachKindOpensItsSource) {
  // A missing event path fails with ENOENT and /dev/null opens but has no modem lines (ENOTTY).
  // The texts match EvdevOpenFailure and SerialOpenFailure, which shows which source handled the
  // choice.
  EXPECT_EQ(Refusal(Choice(KeyInputKind::kInputDevice, "/dev/input/no-such-event", "space")),
            platform::EvdevOpenFailure("/dev/input/no-such-event", ENOENT));
  EXPECT_EQ(Refusal(Choice(KeyInputKind::kSerial, "/dev/null", "", "cts", "dsr")),
            platform::SerialOpenFailure("/dev/null", ENOTTY));
}

}  // namespace
