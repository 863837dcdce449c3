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

}  // namespace
