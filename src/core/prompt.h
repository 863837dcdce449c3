#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// The prompts of the catalogue: most go on rows 24 and 25; the abort hint
// goes on row 22 and the editor's key summary on rows 24 and 25 from column 5.
enum class Prompt {
  kNone,  // blanks the prompt rows
  kMenuKeys,
  kResultsKeys,
  kEnterTwice,
  kAnyKeyToListen,
  kChooseFile,
  kContinuousOrTyping,
  kMenuOrContinue,
  kQuickKeys,
  kSetupKeys,
  kMakeChanges,
  kTypeFileName,
  kIndividualOrGroups,
  kInsertSpaces,
  kDisplay,
  kAbortHint,
  kPlayAgain,
  kMoreGroups,
  kRetype,
  kSingleCharacters,
  kGroupChoice,
  kTypeChoice,
  kEditorKeys,
};

void ShowPrompt(App& app, Prompt prompt);
// A text made up by the caller on the prompt rows, laid out as the
// catalogue's prompts are; an empty one blanks the rows.
void ShowPromptText(App& app, std::string_view text);
// The text of a prompt (the editor's two rows joined).
std::string PromptText(Prompt prompt);

}  // namespace core
