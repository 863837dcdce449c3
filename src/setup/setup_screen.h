#pragma once
#include <string_view>

#include "core/app.h"

namespace setup {

// The settings' one entry point. Codes: 19 load at start-up; 0-4 the Setup
// menu's screen starting on that entry's row (loaded and saved); 24 the
// temporary screen (nothing loaded or saved); 9 the defaults; 99 recompute
// the timing from the current speed.
void SetupScreen(core::App& app, int code);
// TimingFactor := 3095 / calibration; DitTicks := TimingFactor / wpm.
void RecomputeTiming(core::App& app);

// A value of the setup screen without its leading blanks, highlighted when
// it stands on the current row.
void ShowSetupField(core::App& app, std::string_view text, int row, int currentRow);
// The defaults (30, 550, OFF, COL, 180) with their timing and colours.
void ApplyDefaults(core::App& app);
// Loads MORSE.DTA; false when it does not exist (the defaults are then in force).
bool LoadSettings(core::App& app);
// Writes MORSE.DTA anew from the current settings, under the error trap.
void SaveSettings(core::App& app);

}  // namespace setup
