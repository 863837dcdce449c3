#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What became of one character sent, the same whichever service scored it,
// so that statistics can be gathered over all of them.
struct CharacterOutcome {
  char symbol = 0;        // as sent, a symbol character ('+' for [AR])
  std::string typed;      // the first answer given for it; empty when none was
  bool firstTry = false;  // that answer was right and came before any repeat
  int repeats = 0;        // times it was sent again, for a wrong answer or on request
  // From the end of its last element (on the audio clock, which the silent
  // sound paces) to the first key of the answer; none where nothing was
  // answered character by character.
  std::optional<double> responseSeconds;
};

// Position by position, as a test's results compare them: one outcome per
// sent character, with the copied character at the same position (nothing
// past the end of the copy).
std::vector<CharacterOutcome> CompareByPosition(std::string_view sent, std::string_view copied);

// What the score lines count.
struct ScoreCounts {
  int correct = 0;  // right answers, at whatever try
  int wrong = 0;
  int repeats = 0;  // repeats asked for
};

// The two score lines on rows 21 and 22.
void ShowScore(core::App& app, ScoreCounts counts);

}  // namespace morse
