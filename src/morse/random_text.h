#pragma once
// Texts made for sending: random draws and spaced-out groups.

#include <string>
#include <string_view>

#include "core/app.h"

namespace morse {

// As many characters as the text holds, each drawn at random from it.
std::string RandomDraw(core::App& app, std::string_view text);
// One space after every character, the last one removed ("ABC" -> "A B C").
std::string SpaceOut(std::string_view text);

}  // namespace morse
