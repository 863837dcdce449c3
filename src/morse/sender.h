#pragma once
// The sounding core: one character as tones and silences, with code bars or
// key collection between the elements.

#include <string>
#include <string_view>

#include "core/app.h"

namespace morse {

// The dit and dah lengths of one sending pass, in clock ticks.
struct PassTiming {
  double dit = 0;
  double dah = 0;
};

// The mode of the pass decides whether a space shows the blank-space notice.
void SendCharacter(core::App& app, char c, const PassTiming& timing, int mode);
// The number of dit lengths a text takes when sent.
double TextDuration(const core::App& app, std::string_view text);
// The held-Escape abort check between characters: true when the pass must end.
bool HeldEscapeAbort(core::App& app);

// Takes one waiting key, if any, as the candidate's copy: upper-cased,
// echoed at the cursor (Enter as a line end) and appended to AnswerText.
// Extended keys are dropped: their NUL would corrupt a saved answer.
// Returns the key taken, "" when none was.
std::string CollectTypedKey(core::App& app);
// " BLANK SPACE = PRESS <SPACEBAR> " on row 21 and the rising chirp.
void ShowBlankSpaceNotice(core::App& app);

}  // namespace morse
