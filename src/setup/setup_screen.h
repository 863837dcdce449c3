#pragma once
#include "shell/app.h"

namespace setup {

// The settings' one entry point. Codes: 19 load at start-up; 0-4 the Setup
// menu's screen starting on that entry's row (loaded and saved); 24 the
// temporary screen (nothing loaded or saved); 9 the defaults; 99 recompute
// the timing from the current speed.
void SetupScreen(shell::App& app, int code);
// TimingFactor := 3095 / calibration; DitTicks := TimingFactor / wpm.
void RecomputeTiming(shell::App& app);

}  // namespace setup
