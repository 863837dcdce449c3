#pragma once
// MORSE.DTA: the two-line settings file.
//
//   line 1: wpm, frequency, CodeDisplay, colour       " 30  550  0 COL"
//   line 2: calibration, TimingFactor, video          " 180  17.19444 OFF"
//
// Numbers are plain numbers; the text field ends the line. Fields are read
// back separated by blanks or commas.

#include <string>
#include <string_view>

#include "core/settings.h"

namespace setup {

inline constexpr std::string_view kSettingsFileName = "MORSE.DTA";

// What the file holds once read: every field that cannot be read or is out
// of range keeps its default, so a damaged file never stops the program.
struct StoredSettings {
  core::Settings settings;
  int codeDisplay = 0;
};

std::string FormatSettingsFile(const core::Settings& settings, float timingFactor);
StoredSettings ParseSettingsFile(std::string_view bytes);

}  // namespace setup
