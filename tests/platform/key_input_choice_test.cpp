#include "platform/key_input_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::KeyInputKind;

TEST(KeyInputChoice, ParsesTheFormsItNames) {
  const struct {
    const char* text;
    std::optional<KeyInputKind> kind;
    const char* device;
  } cases[] = {
      {"terminal", KeyInputKind::kTerminal, ""},
      {"evdev:/dev/input/event3", KeyInputKind::kInputDevice, "/dev/input/event3"},
      {"input:USB Key Adapter", KeyInputKind::kInputDevice, "USB Key Adapter"},
      {"serial:/dev/ttyUSB0", KeyInputKind::kSerial, "/dev/ttyUSB0"},
      {"midi", KeyInputKind::kMidi, ""},
      {"midi:24:0", KeyInputKind::kMidi, "24:0"},
      {"audio", KeyInputKind::kAudio, ""},
      {"audio:alsa_input.usb-Oscillator-00.mono-fallback", KeyInputKind::kAudio,
       "alsa_input.usb-Oscillator-00.mono-fallback"},
      // A device where the kind takes none, none where it needs one, and
      // kinds that do not exist.
      {"terminal:/dev/tty", std::nullopt, ""},
      {"evdev", std::nullopt, ""},
      {"evdev:", std::nullopt, ""},
      {"serial", std::nullopt, ""},
      {"mic", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"Terminal", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto choice = platform::ParseKeyInput(c.text);
    ASSERT_EQ(choice.has_value(), c.kind.has_value()) << c.text;
    if (!choice) continue;
    EXPECT_EQ(choice->kind, *c.kind) << c.text;
    EXPECT_EQ(choice->device, c.device) << c.text;
    EXPECT_TRUE(choice->straight.empty() && choice->dit.empty() && choice->dah.empty()) << c.text;
  }
}

// The keys, lines or notes that are the contacts, after the device; a
// device's own name may hold commas.
TEST(KeyInputChoice, ParsesTheContactsAfterTheDevice) {
  const struct {
    const char* text;
    bool parses;
    const char* device;
    const char* straight;
    const char* dit;
    const char* dah;
    bool grab;
  } cases[] = {
      {"terminal,straight=space", true, "", "space", "", "", false},
      {"terminal,dit=z,dah=x", true, "", "", "z", "x", false},
      {"terminal,dah=x,dit=z", true, "", "", "z", "x", false},
      {"evdev:/dev/input/event3,straight=left-ctrl,grab", true, "/dev/input/event3", "left-ctrl", "", "",
       true},
      {"evdev:Key, Inc. Adapter,grab", true, "Key, Inc. Adapter", "", "", "", true},
      {"evdev:Key, Inc. Adapter", true, "Key, Inc. Adapter", "", "", "", false},
      {"serial:/dev/ttyUSB0,dit=dcd,dah=ri", true, "/dev/ttyUSB0", "", "dcd", "ri", false},
      {"midi:24:0,straight=60", true, "24:0", "60", "", "", false},
      {"midi,dit=1,dah=2", true, "", "", "1", "2", false},
      // Half a pair, a key and paddles, a contact named twice or empty, a
      // grab where nothing can be grabbed, contacts with no device.
      {"terminal,dit=z", false, "", "", "", "", false},
      {"terminal,straight=space,dit=z,dah=x", false, "", "", "", "", false},
      {"terminal,straight=a,straight=b", false, "", "", "", "", false},
      {"terminal,straight=", false, "", "", "", "", false},
      {"terminal,grab", false, "", "", "", "", false},
      {"evdev:/dev/input/event3,grab,grab", false, "", "", "", "", false},
      {"evdev:,straight=space", false, "", "", "", "", false},
      {"terminal,colour=red", false, "", "", "", "", false},
      // A tone heard has no contacts to name and nothing to grab.
      {"audio,straight=space", false, "", "", "", "", false},
      {"audio:default,dit=1,dah=2", false, "", "", "", "", false},
      {"audio,grab", false, "", "", "", "", false},
  };
  for (const auto& c : cases) {
    const auto choice = platform::ParseKeyInput(c.text);
    ASSERT_EQ(choice.has_value(), c.parses) << c.text;
    if (!choice) continue;
    EXPECT_EQ(choice->device, c.device) << c.text;
    EXPECT_EQ(choice->straight, c.straight) << c.text;
    EXPECT_EQ(choice->dit, c.dit) << c.text;
    EXPECT_EQ(choice->dah, c.dah) << c.text;
    EXPECT_EQ(choice->grab, c.grab) << c.text;
  }
}

}  // namespace
