#pragma once
#include <string_view>

#include "shell/app.h"

namespace help {

// Prints help section `first` (up to the marker of `last`) from `row`, one
// screen row per item; row ends one past the last row printed. A missing
// help-text file prints nothing.
void ShowHelpSection(shell::App& app, std::string_view first, std::string_view last, int& row);
// The Help menu's entries 1-8 (topics) and 9 (Quit: ends the program).
void HelpMenu(shell::App& app, int entry);

}  // namespace help
