#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace morse {

// How a typed copy ended: converted whole, or cut short by a Backspace or an
// Esc, which a checked pass takes as "send it again" and "stop".
enum class CopyEnd { kConverted, kBackspace, kEscape };

struct Copy {
  CopyEnd end = CopyEnd::kConverted;
  // The symbol characters; a copy cut short holds the key that cut it alone,
  // which counts as a wrong symbol wherever it is compared.
  std::string symbols;
};

// Typed copy to symbol characters ([AR] -> "+", the double quote -> "'",
// Enter -> "!"); unknown symbols go through the invalid-symbol dialog.
Copy NormaliseCopy(core::App& app, std::string_view typed);
// The symbol character of a prosign's bracket form ("[AR]" -> '+'); 0 for
// anything else.
char ProsignSymbol(std::string_view bracketForm);
// Symbol characters to their display form ("+" -> "[AR]", "'" -> '"').
std::string DisplayForm(std::string_view symbols);
// The two score lines on rows 21 and 22. correct may be changed (0 -> 0.000001).
void ShowScore(core::App& app, float& correct, int wrong, int repeats);

}  // namespace morse
