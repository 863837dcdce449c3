/*
 * Holds the list the settings screen shows and the two things done to each entry: turning its
 * value into text and stepping it once. Each entry names an int member of LearnSettings through a
 * member pointer, with its range, step and, for a setting whose 0 means off, its lowest value that
 * is on. SettingText and StepSetting both index this one table, so a field number taken from
 * SettingFields picks the same setting in each.
 */
#include "learn/settings_fields.h"

#include <algorithm>
#include <array>

#include "learn/sending_drill.h"
#include "learning/koch.h"

namespace learn {
namespace {

using progress::LearnSettings;

// The screen lists settings in this order. A fifth value is lowestOn; entries without one step
// through their whole range.
const std::array<SettingField, 17> kFields{{
    {"Character speed, PARIS wpm", &LearnSettings::characterWpm, progress::kWpmRange, 1},
    {"Farnsworth speed, PARIS wpm", &LearnSettings::effectiveWpm, progress::kWpmRange, 1},
    {"Tone, Hz", &LearnSettings::toneHz, progress::kToneRange, 10},
    {"Session, minutes", &LearnSettings::sessionTenths, progress::kSessionRange, 5},
    {"Koch lesson", &LearnSettings::lesson, {learning::kFirstLesson, learning::kLastLesson}, 1},
    {"Next lesson at, % right", &LearnSettings::gatePercent, progress::kPercentRange, 1},
    {"Over at least, symbols", &LearnSettings::gateMinimum, progress::kMinimumRange, 10},
    {"Sending with", &LearnSettings::keyer, progress::kKeyerRange, 1},
    {"Noise, signal to noise dB", &LearnSettings::snrDb, progress::kSnrRange, 1},
    {"Fading (QSB), Hz", &LearnSettings::qsbCentiHz, progress::kQsbRange, 5, 5},
    {"Other stations (QRM)", &LearnSettings::qrmStations, progress::kQrmRange, 1},
    {"Static (QRN), crashes a second", &LearnSettings::qrnTenths, progress::kQrnRange, 5, 5},
    {"Flutter, Hz", &LearnSettings::flutterHz, progress::kFlutterRange, 1, progress::kSlowestFlutterHz},
    {"Band of the noise, Hz", &LearnSettings::bandwidthHz, progress::kBandwidthRange, 100},
    {"Keying rise, ms", &LearnSettings::riseMs, progress::kRiseRange, 1, 1},
    {"Jitter, share of a dit", &LearnSettings::jitterHundredths, progress::kJitterRange, 5, 5},
    {"Weight, dits a dah", &LearnSettings::weightTenths, progress::kWeightRange, 1},
}};

// Hundredths or tenths as a decimal: "0.05", "1.5".
std::string Decimal(int value, int per) {
  // Pads the fraction to two digits for hundredths and one otherwise: 5 in hundredths gives "0" +
  // "." + "05" = "0.05", and 15 in tenths gives "1.5".
  std::string fraction = std::to_string(value % per);
  const std::size_t digits = per == 100 ? 2 : 1;
  if (fraction.size() < digits) fraction.insert(0, digits - fraction.size(), '0');
  return std::to_string(value / per) + "." + fraction;
}

}  // namespace

std::span<const SettingField> SettingFields() { return kFields; }

std::string SettingText(const LearnSettings& settings, std::size_t field) {
  // at() throws std::out_of_range for a field past the end of the table, not reading beyond it.
  const SettingField& shown = kFields.at(field);
  const int value = settings.*shown.value;
  const auto member = shown.value;
  if (member == &LearnSettings::snrDb) {
    // Any positive value gets a leading "+", as in "+18". A negative value already carries its
    // minus from std::to_string, and kNoNoise reads "off".
    return value == progress::kNoNoise ? "off" : (value > 0 ? "+" : "") + std::to_string(value);
  }
  // QRM has no lowestOn, so the general "off" test on the next line would miss its 0.
  if (member == &LearnSettings::qrmStations && value == 0) return "off";
  if (shown.lowestOn > 0 && value == 0) return "off";
  if (member == &LearnSettings::qsbCentiHz || member == &LearnSettings::jitterHundredths)
    return Decimal(value, 100);
  if (member == &LearnSettings::qrnTenths || member == &LearnSettings::sessionTenths ||
      member == &LearnSettings::weightTenths)
    return Decimal(value, 10);
  if (member == &LearnSettings::keyer) return std::string(KeyerName(value));
  if (member == &LearnSettings::lesson) {
    return std::to_string(value) + "  (" + learning::SymbolDisplay(learning::NewestSymbol(value)) + ")";
  }
  return std::to_string(value);
}

void StepSetting(LearnSettings& settings, std::size_t field, bool up) {
  const SettingField& current = kFields.at(field);
  int& value = settings.*current.value;
  // The result is held within the range first, and then pulled out of the gap between off and
  // lowestOn. With step 1 and lowestOn 3, 0 stepped up gives 1, which is raised to 3, and 3
  // stepped down gives 2, which drops to 0.
  value = up ? std::min(current.range.highest, value + current.step)
             : std::max(current.range.lowest, value - current.step);
  // Between off and the lowest value on there is nothing to offer.
  if (value > 0 && value < current.lowestOn) value = up ? current.lowestOn : 0;
  // Farnsworth spacing only slows the gaps: the overall speed stays at or
  // under the character speed, whichever of the two was changed.
  if (current.value == &LearnSettings::characterWpm) {
    // If the character speed goes from 20 down to 12 while the Farnsworth speed is 15, the
    // Farnsworth speed follows it to 12.
    settings.effectiveWpm = std::min(settings.effectiveWpm, settings.characterWpm);
  } else if (current.value == &LearnSettings::effectiveWpm) {
    // If both speeds are 20 and the Farnsworth speed is stepped up to 21, the character speed is
    // raised to 21, not the step undone.
    settings.characterWpm = std::max(settings.effectiveWpm, settings.characterWpm);
  }
}

}  // namespace learn
