#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// Upper-cases the letters a to z only, as the PC did: code-page characters
// above 127 stay as they are, whatever the locale.
std::string Upper(std::string_view text);
char Upper(char c);
// Waits for a key and upper-cases it.
platform::Key WaitUpperKey(App& app);
// Waits until Y or N is pressed, in either case; true for Y.
bool WaitYesNo(App& app);

}  // namespace core
