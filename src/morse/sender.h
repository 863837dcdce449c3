#pragma once
// The sounding core: one character as tones and silences, with code bars or
// key collection between the elements.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "morse/elements.h"

namespace morse {

// How a sending pass treats the student's keys and what ends it.
enum class SendMode {
  kTest = 1,        // sent whole while the candidate types; then edit, save and results
  kChecked = 2,     // character by character, each answer checked and scored
  kSendOnly = 3,    // sent without waiting, no score
  kLongTest = 4,    // as kTest, with the help for long tests
  kGroupCheck = 6,  // sent without waiting; score lines at the end
  kListen = 18,     // sent without waiting, each character shown after it sounds
};

// One character queued ahead of the listener, with what the screen does
// between its elements. Each step is taken when the sound before it has been
// heard (its mark on the audio clock), not when it was queued.
struct QueuedCharacter {
  enum class Step {
    kTone,       // after a dit or dah: its bar, or the waiting key taken
    kWordSpace,  // after a word space's silence: the blank-space notice
  };
  struct Due {
    platform::AudioSeconds mark;
    Step step;
    bool dit;  // kTone
  };
  std::vector<Due> steps;
  platform::AudioSeconds end;  // its trailing silences heard
};

// Queues the character's sound and returns at once. The mode of the pass
// decides whether a space shows the blank-space notice (and its chirp).
QueuedCharacter QueueCharacter(core::App& app, char c, const PassTiming& timing, SendMode mode);
// Takes each step as its mark is heard and returns when the character's
// trailing silences have been heard. With code bars the bar row is cleared
// and a bar drawn for each element; without them a waiting key is taken as
// copy after each element. Returns the keys taken.
std::string ShowCharacter(core::App& app, const QueuedCharacter& queued, SendMode mode, bool codeBars);
// Both, for a character that nothing is queued behind.
std::string SendCharacter(core::App& app, char c, const PassTiming& timing, SendMode mode, bool codeBars);
// The number of dit lengths a text takes when sent.
double TextDuration(const core::App& app, std::string_view text);
// The held-Escape abort check between characters: true when the pass must end.
bool HeldEscapeAbort(core::App& app);

// Takes one waiting key, if any, as the candidate's copy: upper-cased and
// echoed at the cursor (Enter as a line end). Extended keys are dropped:
// their NUL would corrupt a saved answer. Returns the key taken, if one was.
std::optional<platform::Key> CollectTypedKey(core::App& app);
// " BLANK SPACE = PRESS <SPACEBAR> " on row 21 and the rising chirp.
void ShowBlankSpaceNotice(core::App& app);
// The chirp alone, queued; returns its mark.
platform::AudioSeconds QueueBlankSpaceChirp(platform::Sound& sound);

}  // namespace morse
