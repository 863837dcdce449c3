#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace morse {

// Typed copy to symbol characters ([AR] -> "+", the double quote -> "'",
// Enter -> "!"); unknown symbols go through the invalid-symbol dialog.
// A Backspace or Esc candidate is returned alone.
std::string NormaliseCopy(core::App& app, std::string_view typed);
// Symbol characters to their display form ("+" -> "[AR]", "'" -> '"').
std::string DisplayForm(std::string_view symbols);
// The two score lines on rows 21 and 22. correct may be changed (0 -> 0.000001).
void ShowScore(core::App& app, float& correct, int wrong, int repeats);

}  // namespace morse
