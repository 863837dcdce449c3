#pragma once
#include <string_view>

#include "core/app.h"

namespace core {

// Prints help section `first` (up to the marker of `last`) from `row`, one
// screen row per item; row ends one past the last row printed. A missing
// help-text file prints nothing.
void ShowHelpSection(core::App& app, std::string_view first, std::string_view last, int& row);

}  // namespace core
