// Random practice groups: the family selection, the practice text drawn from
// it, single-symbol practice and the group check.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/help_text.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "morse/copy_check.h"
#include "morse/random_text.h"
#include "morse/recording.h"
#include "morse/sending_pass.h"
#include "platform/line_input.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"

namespace practice {
namespace {

// The pool of repeated symbols is cut to this many characters before the random draw.
constexpr std::size_t kPracticeLength = 2000;
// Group 8 is cut back to this length after a '"' is appended on each entry to the service, so
// repeated entries never make it grow past 16.
constexpr std::size_t kGroup8Length = 16;

// Entry 0 is blank so that a group number indexes this array directly. Entry 9 is shown beside
// group 9 only while group 9 is empty.
constexpr std::array<std::string_view, 10> kGroupLabels = {
    "",
    "          all dits (or nearly!)",
    "           all dahs (or nearly!)",
    "         all start with dit dah",
    "      mostly start with dit dit",
    "             all start with dah",
    "             all start with dah",
    " common pro-signs",
    "                others",
    "Your choices for extra practice....",
};

// Gives 0 for an extended key, or for any key whose value is not in 1..9. Callers read 0 as "not a
// group".
int GroupNumber(platform::Key key) {
  if (key.IsExtended()) return 0;
  const double value = core::Val(key.Text());
  return (value >= 1 && value <= 9) ? static_cast<int>(value) : 0;
}

void ShowSelectionScreen(core::App& app) {
  core::ClearRows(app, 3, 24);
  core::ShowBanner(app, "++++ RANDOM PRACTICE GROUPS ++++", 4);
  int row = 5;
  core::ShowHelpSection(app, core::HelpSection::kPracticeFamilies, row);
  auto& groups = app.tables.practiceGroups;
  for (int k = 1; k <= 9; ++k) {
    std::string line = std::to_string(k) + " = " + groups[static_cast<std::size_t>(k)];
    // Group 9's own characters replace its label once it has any.
    if (k < 9 || groups[9].empty()) line += kGroupLabels[static_cast<std::size_t>(k)];
    // Keeps 63 characters, so a line printed from column 18 ends at column 80 at most.
    core::PrintAt(app, 10 + k, 18, line.substr(0, 80 - 17));
  }
  core::ShowPrompt(app, core::Prompt::kGroupChoice);
  app.screen.ShowCursor(false);
  core::PrintAt(app, 21, 10, "Type the Group number(s), then <ENTER> - ");
}

// Stores the typed line, upper-cased, as group 9. The caller then redraws the selection screen
// with an empty selection.
void AskForGroup9(core::App& app) {
  core::ClearRows(app, 21, 23);
  core::PrintAt(app, 21, 10, "Type your selection for Group 9, then <ENTER> :-");
  app.screen.ShowCursor(true);
  app.tables.practiceGroups[9] = core::Upper(platform::LineInput(app.screen, app.keyboard));
  app.screen.ShowCursor(false);
}

enum class Selection { kChosen, kLeave };

// The selection screen until groups are chosen with Enter or the student
// leaves with Escape.
Selection ChooseGroups(core::App& app, std::string& selection) {
  // Each break from the inner loop starts again here. Enter with nothing chosen, a key that is not
  // a group, or a new group 9 all clear the selection and redraw the screen.
  for (;;) {
    selection.clear();
    int choiceColumn = 51;
    ShowSelectionScreen(app);
    for (;;) {
      platform::Key key = core::WaitUpperKey(app);
      if (key == platform::keys::kEsc) return Selection::kLeave;
      if (key == platform::keys::kEnter) {
        if (!selection.empty()) return Selection::kChosen;
        break;
      }
      // E empties group 9 and then acts as the key 9, so it always leads to AskForGroup9 and a
      // fresh group 9.
      if (key.Is('E')) {
        app.tables.practiceGroups[9].clear();
        key = platform::Key('9');
      }
      const int group = GroupNumber(key);
      if (group == 0) break;
      if (group == 9 && app.tables.practiceGroups[9].empty()) {
        AskForGroup9(app);
        break;
      }
      // Many choices would run off the row: they still count, unshown.
      if (choiceColumn + 1 <= 80) {
        app.screen.ShowCursor(false);
        core::PrintAt(app, 21, choiceColumn, key.Text() + ",");
      }
      // Each choice takes a digit, a comma and a blank. Starting at column 51, ten choices are
      // shown (up to column 78); the eleventh would start at column 81.
      choiceColumn += 3;
      // Groups are concatenated with duplicates kept, so choosing a group twice doubles its share
      // of the pool.
      selection += app.tables.practiceGroups[static_cast<std::size_t>(group)];
    }
  }
}

void PrintSettingsLine(core::App& app, int row, int col, std::string_view middle,
                       std::string_view videoHead) {
  const auto& s = app.settings;
  core::PrintAt(app, row, col,
                "WPM = " + core::PlainNumber(s.wpm) + std::string(middle) + core::PlainNumber(s.frequency) +
                    std::string(videoHead) + core::VideoText(s.codeBars));
}

// Repeats until the student answers anything but Y. Each pass redraws the banner and the current
// settings after the setup screen.
void OfferSettingsChange(core::App& app, const std::string& selection) {
  for (;;) {
    // A long group 9 could make the title wider than the screen.
    core::ShowBanner(app, ("GROUP PRACTICE - ( " + selection + " )").substr(0, 80), 4);
    core::ClearRows(app, 5, 23);
    PrintSettingsLine(app, 5, 19, " : Tone = ", " : Video =  ");
    core::PrintAt(app, 7, 17, "Do you want to make any changes?  <Y>es/<N>o");
    core::ShowPrompt(app, core::Prompt::kMakeChanges);
    if (!core::WaitUpperKey(app).Is('Y')) return;
    setup::TemporarySetupScreen(app);
  }
}

// Only Enter (size 1) or a key from 1 to 9 ends the wait; any other key is ignored.
int AskGroupSize(core::App& app) {
  core::ClearRows(app, 6, 7);
  int row = 7;
  core::ShowHelpSection(app, core::HelpSection::kGroupSize, row);
  core::ShowPrompt(app, core::Prompt::kSingleCharacters);
  int size = 0;
  while (size == 0) {
    const platform::Key key = app.keyboard.WaitKey();
    size = key == platform::keys::kEnter ? 1 : GroupNumber(key);
  }
  core::ClearRows(app, 7, 10);
  core::PrintAt(app, 6, 19,
                "Sending in groups of" + (size == 1 ? std::string(" single symbols. . .")
                                                    : core::PlainNumber(size) + "symbols. . ."));
  return size;
}

// The pool is always whole copies of the symbols plus at most one cut copy. With 3 symbols it
// grows 3, 9, 21, 45 … 1533, 3069, then is cut to 2000. The guard stops empty symbols from looping
// forever.
std::string PracticeText(core::App& app, const std::string& symbols) {
  std::string pool;
  if (!symbols.empty()) {
    while (pool.size() < kPracticeLength) pool = pool + pool + symbols;
  }
  if (pool.size() > kPracticeLength) pool.resize(kPracticeLength);
  return morse::RandomDraw(app, pool);
}

// Compares the answer with the group position by position over the answer's
// length (at least one position), marking the wrong characters. Both are in
// display form, as shown. Returns the right and wrong positions.
morse::ScoreCounts CompareGroup(core::App& app, const std::string& group, const std::string& answer) {
  core::ClearRows(app, 10, 14);
  core::PrintAt(app, 10, 10, "This was sent:-  " + group);
  core::PrintAt(app, 12, 10, "This was your answer:-  ");
  morse::ScoreCounts counts;
  // Only the answer's positions are counted. Group "ABCD" with answer "AB" gives 2 right and 0
  // wrong, while "ABCDE" gives 4 right and 1 wrong. An empty answer counts as one wrong.
  const std::size_t positions = std::max<std::size_t>(1, answer.size());
  for (std::size_t i = 0; i < positions; ++i) {
    const bool right = i < answer.size() && i < group.size() && answer[i] == group[i];
    if (right) {
      counts.correct += 1;
    } else {
      ++counts.wrong;
    }
    // Counting goes on past the end of the answer or the screen's right edge; only the printing
    // stops there.
    if (i >= answer.size() || app.screen.CursorCol() >= 80) continue;
    // A wrong character is drawn in the note colours, and the normal colours are restored after
    // each character.
    if (!right) app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
    app.screen.Print(std::string(1, answer[i]));
    core::SetNormalColours(app);
  }
  return counts;
}

// A group's characters with what was typed at their positions (symbols, not
// the display form the screen compares, so a prosign is one character).
// Every character of a group was sent again as often as the group was.
void AddGroupOutcomes(std::vector<morse::CharacterOutcome>& outcomes, const std::string& group,
                      const std::string& answer, int resends) {
  // A group that was resent loses first-try credit for all of its characters.
  for (morse::CharacterOutcome& outcome : morse::CompareByPosition(group, answer)) {
    outcome.repeats = resends;
    outcome.firstTry = outcome.firstTry && resends == 0;
    outcomes.push_back(std::move(outcome));
  }
}

void ShowGroupHelp(core::App& app, bool spaced) {
  int row = 10;
  if (spaced) {
    core::ShowHelpSection(app, core::HelpSection::kSpacedGroupCheck, row);
  } else {
    core::ShowHelpSection(app, core::HelpSection::kGroupCheck, row);
  }
}

}  // namespace

std::vector<morse::CharacterOutcome> CheckGroups(core::App& app, const std::string& text, int& groupSize,
                                                 bool spaced) {
  std::vector<morse::CharacterOutcome> outcomes;
  // The caller has already spaced the text, so each group must take twice as many characters. The
  // caller's variable sees the change.
  if (spaced) groupSize *= 2;
  // At least 1, because a size of 0 would never move start forward.
  const std::size_t size = static_cast<std::size_t>(std::max(1, groupSize));
  core::ClearRows(app, 7, 22);
  std::size_t start = 0;  // the start position less one
  for (;;) {
    // The min keeps substr from throwing once start passes the end of the text.
    const std::string group = text.substr(std::min(start, text.size()), size);
    int repeats = 0;  // symbols sent again, as the score counts them
    int resends = 0;
    core::ShowPrompt(app, core::Prompt::kQuickKeys);
    platform::Key key = platform::keys::kEnter;  // the answer's first key, read below
    // Sends the group, then waits for a key that is not extended. Backspace or Enter sends it
    // again; any other key begins the answer.
    for (;;) {
      morse::SendMorse(app, group, morse::PassOptionsFor(app, morse::SendMode::kGroupCheck));
      core::ShowPrompt(app, core::Prompt::kQuickKeys);
      ShowGroupHelp(app, spaced);
      core::ClearRows(app, 17, 22);
      do {
        key = app.keyboard.WaitKey();
      } while (key.IsExtended());
      if (key != platform::keys::kBackspace && key != platform::keys::kEnter) break;
      // The repeat count uses the doubled size when spaced. For example, size 5 spaced gives 10,
      // so two resends add 20.
      repeats += groupSize;
      ++resends;
    }
    // A skipped group has nothing compared: its counts are its own, not the
    // previous group's.
    morse::ScoreCounts counts;
    if (key == platform::keys::kEsc) {
      core::ClearRows(app, 10, 14);
      core::PrintAt(app, 10, 10, "This group was skipped, so it is not scored.");
    } else {
      const std::string first = key.Upper().Text();
      core::PrintAt(app, 10, 68, first);
      const std::string rest = platform::LineInput(app.screen, app.keyboard);
      // The answer is spaced the same way as the text, so that its positions line up with the
      // group's.
      std::string answer = morse::NormaliseCopy(app, first + rest).symbols;
      if (spaced) answer = morse::SpaceOut(answer);
      counts = CompareGroup(app, morse::DisplayForm(group), morse::DisplayForm(answer));
      AddGroupOutcomes(outcomes, group, answer, resends);
    }
    // A skipped group still shows and records its resends.
    counts.repeats = repeats;
    morse::ShowScore(app, counts);
    core::ShowPromptText(app, " Press any key for next group, <ESC> to terminate.... ");
    if (app.keyboard.WaitKey() == platform::keys::kEsc) return outcomes;
    core::ClearRows(app, 10, 22);
    start += size;
    // Stops when at most one character is left past start. With 2000 characters and size 5, the
    // last group starts at 1995. With 2001 characters, the final single character is never sent.
    if (text.size() <= start + 1) return outcomes;
  }
}

void RandomPracticeGroups(core::App& app) {
  auto& group8 = app.tables.practiceGroups[8];
  group8 += '"';
  if (group8.size() > kGroup8Length) group8.resize(kGroup8Length);

  for (;;) {
    std::string selection;
    // Selection is filled by ChooseGroups only when it returns kChosen.
    if (ChooseGroups(app, selection) == Selection::kLeave) return;
    OfferSettingsChange(app, selection);
    int groupSize = AskGroupSize(app);
    // The selection is normalised to symbols first, so that each prosign counts as one pool entry.
    std::string text = PracticeText(app, morse::NormaliseCopy(app, selection).symbols);

    bool spaced = false;
    // Single symbols are never spaced. They go to one checked pass instead of the group check.
    if (groupSize != 1) {
      core::PrintAt(app, 9, 10, "Insert Spaces? - see Help.");
      core::ShowPrompt(app, core::Prompt::kInsertSpaces);
      spaced = core::WaitUpperKey(app).Is('I');
      if (spaced) {
        text = morse::SpaceOut(text);
        core::ClearRows(app, 7, 7);
        PrintSettingsLine(app, 5, 17, " + spaces: Tone = ", " : Video = ");
      }
      core::ClearRows(app, 9, 20);
    }
    int row = 17;
    core::ShowHelpSection(app, core::HelpSection::kSingleSymbols, row);
    core::ShowMessage(app, core::Message::kQuickKeysToCome);

    // After a group check, control returns straight to the selection screen without the "more
    // groups" prompt.
    if (groupSize != 1) {
      morse::RecordOutcomes(app, morse::session_mode::kGroupCheck, CheckGroups(app, text, groupSize, spaced));
      continue;
    }
    const morse::PassReport report =
        morse::SendMorse(app, text, morse::PassOptionsFor(app, morse::SendMode::kChecked));
    morse::RecordOutcomes(app, morse::session_mode::kRandomGroups, morse::JudgedOutcomes(report));
    core::ShowPrompt(app, core::Prompt::kMoreGroups);
    // Any key other than Escape goes back to choosing groups.
    if (core::WaitUpperKey(app) == platform::keys::kEsc) return;
  }
}

}  // namespace practice
