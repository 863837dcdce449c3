#pragma once
// The settings screen's list: each setting a whole number changed a step at
// a time within its range. A condition that can be off steps from off
// straight to its lowest value and back, so no value is offered that the
// band or the keying would not take.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "progress/learn_store.h"

namespace learn {

struct SettingField {
  std::string_view label;
  int progress::LearnSettings::*value;
  progress::SettingRange range;
  int step;
  // The lowest value that is on, for a setting whose 0 is off; 0 for one
  // that steps through its whole range.
  int lowestOn = 0;
};

// In the order the screen lists them.
std::span<const SettingField> SettingFields();

// The value as the screen shows it: "off", "+18", "0.05", "3.5".
std::string SettingText(const progress::LearnSettings& settings, std::size_t field);

// One step up (`up`) or down, held within the range; the character speed
// and the Farnsworth speed keep the second at or under the first.
void StepSetting(progress::LearnSettings& settings, std::size_t field, bool up);

}  // namespace learn
