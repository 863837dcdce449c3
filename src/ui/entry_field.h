#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace ui {

// The one-line entry field. initial "PW" means a masked entry (the caller's
// variable is emptied). row/col 0 mean the cursor's; the position used is
// written back. mode "n" numbers, "a" letters, anything else mixed.
// Returns the text on Enter, or the single Esc character on Esc.
std::string ReadPassword(core::App& app, std::string& initial, int& row, int& col, std::string_view mode,
                         int maxLength);

}  // namespace ui
