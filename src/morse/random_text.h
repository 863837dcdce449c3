#pragma once
// Texts made for sending: random draws and spaced-out groups.

#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/random.h"

namespace morse {

// As many characters as the text holds, each drawn at random from it.
std::string RandomDraw(platform::Random& random, std::string_view text);
inline std::string RandomDraw(core::App& app, std::string_view text) { return RandomDraw(app.random, text); }
// One space after every character, the last one removed ("ABC" -> "A B C").
std::string SpaceOut(std::string_view text);

}  // namespace morse
