#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// A message on row 25 that waits for any key (the key is consumed).
void ShowMessage(App& app, std::string_view code);
// The text a message code expands to (the code itself when it is not one).
std::string MessageText(std::string_view code);
// Checks a typed file name: errorState kNone (valid, returned upper-cased
// and closed up) or kNameRefused (refused, after its message).
void ValidateFileName(App& app, std::string& name);

}  // namespace core
