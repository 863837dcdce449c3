#pragma once
#include <string>

#include "core/app.h"

namespace morse {

// One pass over a text in a mode: 1 and 4 tests, 2 character by character
// with checking, 3 send only, 6 group check, 18 listen. A test pass that
// reaches its results sets mode to 0.
void SendMorse(core::App& app, const std::string& text, int& mode);

}  // namespace morse
