#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// The prompt line on rows 24 and 25 (or the abort hint on row 22, or the
// editor's key summary), from a catalogue code or a ready text.
void ShowPrompt(App& app, std::string_view code);
// The text a code expands to (the code itself when it is not one).
std::string PromptText(std::string_view code);

}  // namespace core
