#pragma once
#include <string_view>

#include "core/app.h"

namespace setup {

// The Setup menu's entries, in menu order.
enum class SetupEntry {
  kWpm = 0,
  kFrequency = 1,
  kVideo = 2,
  kColour = 3,
  kCalibration = 4,
};

// The Setup menu's screen, starting on the entry's row: MORSE.DTA is loaded
// first and saved on accept. Shows nothing when there is no file.
void SetupScreen(core::App& app, SetupEntry entry);
// The same screen for changes that last until the next load: nothing is
// loaded or saved.
void TemporarySetupScreen(core::App& app);
// Loads MORSE.DTA; a first run writes the defaults, so the Setup menu finds
// a file.
void LoadSettingsAtStartUp(core::App& app);

// A value of the setup screen without its leading blanks, highlighted when
// it stands on the current row.
void ShowSetupField(core::App& app, std::string_view text, int row, int currentRow);
// The defaults (30, 550, OFF, COL, 180) with their colours.
void ApplyDefaults(core::App& app);
// Loads MORSE.DTA; false when it does not exist (the defaults are then in force).
bool LoadSettings(core::App& app);
// Writes MORSE.DTA anew from the current settings, under the error trap.
void SaveSettings(core::App& app);

}  // namespace setup
