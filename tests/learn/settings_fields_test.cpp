/*
 * Tests the learn screen's setting fields: FieldOf finds a field's index in SettingFields by its
 * LearnSettings member, and that index is what StepSetting and SettingText take. One test steps
 * single values from chosen starts and checks both the stored number and the text shown. Another
 * checks what a fresh LearnSettings shows. A third walks each field from its bottom to its top,
 * checking that SaneSettings leaves every offered value as it is and that the text fits a
 * 12-character column.
 */
#include "learn/settings_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "progress/learn_store.h"

namespace {

using progress::LearnSettings;

// Compares member pointers one by one. If no field matches, it records a non-fatal failure and
// returns 0, so the test goes on with the first field instead of indexing past the end.
std::size_t FieldOf(int LearnSettings::*member) {
  const auto fields = learn::SettingFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].value == member) return i;
  }
  ADD_FAILURE() << "no such field";
  return 0;
}

// A step from a value, and what the screen then shows: off steps straight to
// the lowest value on and back, the ends hold.
TEST(SettingFields, StepWithinTheRangeAndBetweenOffAndTheLowestOn) {
  // One step: `member` is set to `from` and stepped once, up if `up`. Then it must hold `to` and
  // show `shown`.
  struct Case {
    const char* name;
    int LearnSettings::*member;
    int from;
    bool up;
    int to;
    const char* shown;
  };
  const Case cases[] = {
      {"flutter on", &LearnSettings::flutterHz, 0, true, 3, "3"},
      {"flutter off", &LearnSettings::flutterHz, 3, false, 0, "off"},
      {"flutter up", &LearnSettings::flutterHz, 3, true, 4, "4"},
      {"flutter at the top", &LearnSettings::flutterHz, 30, true, 30, "30"},
      {"flutter stays off", &LearnSettings::flutterHz, 0, false, 0, "off"},
      {"band narrower", &LearnSettings::bandwidthHz, 500, false, 400, "400"},
      {"band at its narrowest", &LearnSettings::bandwidthHz, 200, false, 200, "200"},
      {"band at its widest", &LearnSettings::bandwidthHz, 3000, true, 3000, "3000"},
      {"rise on", &LearnSettings::riseMs, 0, true, 1, "1"},
      {"rise off", &LearnSettings::riseMs, 1, false, 0, "off"},
      {"rise at the top", &LearnSettings::riseMs, 10, true, 10, "10"},
      {"jitter on", &LearnSettings::jitterHundredths, 0, true, 5, "0.05"},
      {"jitter off", &LearnSettings::jitterHundredths, 5, false, 0, "off"},
      {"jitter at the top", &LearnSettings::jitterHundredths, 50, true, 50, "0.50"},
      {"weight heavier", &LearnSettings::weightTenths, 30, true, 31, "3.1"},
      {"weight at its lightest", &LearnSettings::weightTenths, 20, false, 20, "2.0"},
      {"weight at its heaviest", &LearnSettings::weightTenths, 45, true, 45, "4.5"},
      {"fading on", &LearnSettings::qsbCentiHz, 0, true, 5, "0.05"},
      {"fading off", &LearnSettings::qsbCentiHz, 5, false, 0, "off"},
      {"noise on", &LearnSettings::snrDb, progress::kNoNoise, false, 20, "+20"},
      {"noise off", &LearnSettings::snrDb, 20, true, progress::kNoNoise, "off"},
      {"static on", &LearnSettings::qrnTenths, 0, true, 5, "0.5"},
  };
  // Each case starts from a default LearnSettings with only its own member changed, so one case
  // cannot leak into the next. Stepping noise down from kNoNoise turns it on at 20, shown as
  // "+20".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LearnSettings settings;
    settings.*c.member = c.from;
    learn::StepSetting(settings, FieldOf(c.member), c.up);
    EXPECT_EQ(settings.*c.member, c.to);
    EXPECT_EQ(learn::SettingText(settings, FieldOf(c.member)), c.shown);
  }
}

TEST(SettingFields, TheNewSettingsStartOffOrAtTheCommandLinesDefaults) {
  const LearnSettings settings;
  EXPECT_EQ(learn::SettingText(settings, FieldOf(&LearnSettings::flutterHz)), "off");
  EXPECT_EQ(learn::SettingText(settings, FieldOf(&LearnSettings::bandwidthHz)), "500");
  EXPECT_EQ(learn::SettingText(settings, FieldOf(&LearnSettings::riseMs)), "off");
  EXPECT_EQ(learn::SettingText(settings, FieldOf(&LearnSettings::jitterHundredths)), "off");
  EXPECT_EQ(learn::SettingText(settings, FieldOf(&LearnSettings::weightTenths)), "3.0");
}

// Walking each setting from one end of its range to the other offers only
// values the store keeps as they are, each shown within the screen's column.
TEST(SettingFields, EveryValueOfferedIsKeptAsItIsAndFitsTheColumn) {
  const auto fields = learn::SettingFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(std::string(fields[i].label));
    EXPECT_LE(fields[i].label.size(), 30U);
    LearnSettings settings;
    settings.characterWpm = progress::kWpmRange.highest;  // so Farnsworth can climb alone
    // 2000 downward steps bring any field to the bottom of its range, because the ends hold and
    // extra steps change nothing.
    for (int n = 0; n < 2000; ++n) learn::StepSetting(settings, i, false);
    int offered = 0;
    // Records each value on the way up and stops once a step leaves it unchanged, which happens
    // only at the top end.
    for (;;) {
      const int value = settings.*fields[i].value;
      const LearnSettings kept = progress::SaneSettings(settings);
      EXPECT_EQ(kept, settings) << "at " << value;
      EXPECT_LE(learn::SettingText(settings, i).size(), 12U) << "at " << value;
      ++offered;
      learn::StepSetting(settings, i, true);
      if (settings.*fields[i].value == value) break;
    }
    // Every field must offer at least two values, for example off and its lowest on, and the walk
    // must finish at the range's highest value.
    EXPECT_GE(offered, 2);
    EXPECT_EQ(settings.*fields[i].value, fields[i].range.highest);
  }
}

}  // namespace
