#pragma once
#include <string_view>

#include "core/app.h"

namespace help {

// The Help menu's entries 1-8 (topics) and 9 (Quit: ends the program).
void HelpMenu(core::App& app, int entry);

}  // namespace help
