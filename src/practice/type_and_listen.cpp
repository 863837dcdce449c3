// Type and listen: single characters sounded as they are typed, or a typed
// group kept in GROUP.DAT and played back.

#include <string>
#include <vector>

#include "core/error_trap.h"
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
#include "platform/text_items.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"

namespace practice {
namespace {

constexpr std::string_view kGroupFile = "GROUP.DAT";
constexpr int kFirstRow = 12;
constexpr int kLastRow = 22;  // the display starts again at row 12 on reaching it
constexpr int kFirstCol = 10;
constexpr int kWrapCol = 71;
constexpr int kBracketKeys = 4;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

enum class Choice { kIndividual, kGroups, kLeave };

Choice Opening(core::App& app) {
  for (;;) {
    core::ClearRows(app, 3, 23);
    core::ShowBanner(app, "+++++ TYPE AND LISTEN +++++", 4);
    const auto& s = app.settings;
    core::PrintAt(app, 6, 19,
                  "WPM = " + core::PlainNumber(s.wpm) + " : Tone = " + core::PlainNumber(s.frequency) +
                      " : Video =  " + core::VideoText(s.codeBars));
    core::PrintAt(app, 8, 10, "Do you want to make any changes? Yes/No");
    core::ShowPrompt(app, core::Prompt::kMakeChanges);
    if (!core::WaitUpperKey(app).Is('Y')) break;
    setup::TemporarySetupScreen(app);
  }
  core::ShowPrompt(app, core::Prompt::kIndividualOrGroups);
  core::ClearRows(app, 7, 22);
  core::PrintAt(app, 8, 10, "Type the letters <I>ndividually or in <G>roups?");
  for (;;) {
    const platform::Key key = core::WaitUpperKey(app);
    if (key.Is('I')) return Choice::kIndividual;
    if (key.Is('G')) return Choice::kGroups;
    if (key == platform::keys::kEsc) return Choice::kLeave;
  }
}

// The running position of the individual-characters display.
struct Position {
  int row = kFirstRow;
  int col = kFirstCol;
};

// "[" and up to four more keys, each shown as it comes; a closing "]" (or
// Enter) erases them again so the converted prosign can take their place.
std::string BracketEntry(core::App& app, Position& at) {
  const int bracketCol = at.col;
  std::string typed = "[";
  core::PrintAt(app, at.row, at.col, typed);
  ++at.col;
  for (int i = 0; i < kBracketKeys; ++i) {
    platform::Key key = core::WaitUpperKey(app);
    if (key == platform::keys::kEnter) key = platform::Key(']');
    if (key.IsExtended()) key = platform::Key(' ');  // an extended key is no part of a prosign
    typed += key.Char();
    core::PrintAt(app, at.row, at.col, key.Text());
    ++at.col;
    if (key.Is(']')) {
      core::PrintAt(app, at.row, bracketCol, std::string(typed.size(), ' '));
      at.col = bracketCol;
      return typed;
    }
  }
  // An unfinished bracket stays, and what it is sent as follows it after a
  // blank column.
  ++at.col;
  return typed;
}

void Individual(core::App& app) {
  core::PrintAt(app, 8, 10, "Individual letters/characters....");
  core::PrintAt(app, 10, 10, "Type in a letter or punctuation mark....");
  Position at;
  for (;;) {
    core::ShowPrompt(app, core::Prompt::kTypeChoice);
    const platform::Key key = core::WaitUpperKey(app);
    if (key == platform::keys::kEsc) return;
    // Extended keys and Backspace are no symbols and have nothing to sound.
    if (key.IsExtended() || key == platform::keys::kBackspace) continue;
    const std::string typed = key.Is('[') ? BracketEntry(app, at) : key.Text();
    std::string shown = typed;
    if (typed != " ") {
      const std::string symbols = morse::NormaliseCopy(app, typed).symbols;
      morse::SendMorse(app, symbols, morse::PassOptionsFor(app, morse::SendMode::kSendOnly));
      shown = morse::DisplayForm(symbols);
    }
    core::PrintAt(app, at.row, at.col, shown);
    at.col += static_cast<int>(shown.size());
    if (at.col >= kWrapCol) {
      at.col = kFirstCol;
      ++at.row;
    }
    if (at.row >= kLastRow) {
      core::ClearRows(app, kFirstRow, kLastRow);
      at.row = kFirstRow;
    }
  }
}

// The last group, shown from row 10; empty when there is none.
std::string LastGroup(core::App& app) {
  auto bytes = core::TrappedRead(app, [&] { return app.files.ReadFile(kGroupFile); });
  if (!bytes.value) return "";
  // Walked line by line, never cut into a string per line: a file of many
  // empty lines costs no more than its bytes.
  const platform::TextLines lines(std::move(*bytes.value));
  std::string group;
  int row = 10;
  for (const std::string_view line : lines) {
    // Past the last row the rest is still played, only not shown.
    if (row <= 22) core::PrintAt(app, row++, 10, line.substr(0, 70));
    group += line;
  }
  return group;
}

// Typed lines until an empty one; GROUP.DAT is rewritten with them.
std::string NewGroup(core::App& app) {
  core::ClearRows(app, 8, 23);
  int row = 10;
  core::ShowHelpSection(app, core::HelpSection::kTypeYourGroup, row);
  core::ShowPrompt(app, core::Prompt::kEnterTwice);
  std::vector<std::string> lines;
  std::string bytes;
  int inputRow = 13;
  for (;;) {
    if (inputRow > 22) {
      core::ClearRows(app, 13, 22);
      inputRow = 13;
    }
    app.screen.Locate(inputRow, 10);
    std::string line = platform::LineInput(app.screen, app.keyboard);
    if (line.empty()) break;
    bytes += line + "\r\n";
    lines.push_back(std::move(line));
    ++inputRow;
  }
  core::Trapped(app, [&] { return app.files.WriteFile(kGroupFile, bytes); });
  // The group is what was typed even when the disk refused to keep it.
  return Joined(lines);
}

void PlayGroup(core::App& app, const std::string& text, morse::SendMode groupMode) {
  for (;;) {
    if (groupMode == morse::SendMode::kChecked) {
      core::PrintAt(app, 19, 10, "Press <BACKSPACE> to repeat, <ESC> to stop....");
    }
    const morse::PassReport report = morse::SendMorse(app, text, morse::PassOptionsFor(app, groupMode));
    if (groupMode == morse::SendMode::kChecked) {
      morse::RecordOutcomes(app, morse::session_mode::kTypeAndListen, morse::JudgedOutcomes(report));
    }
    core::ShowPrompt(app, core::Prompt::kPlayAgain);
    core::ClearRows(app, 19, 19);
    for (;;) {
      const platform::Key key = app.keyboard.WaitKey();
      if (key == platform::keys::kEsc) return;
      if (key == platform::keys::kEnter) break;
    }
    core::ClearRows(app, 9, 23);
  }
}

void Groups(core::App& app) {
  core::ClearRows(app, 8, 8);
  core::PrintAt(app, 8, 10, "Groups, messages, etc . . .");
  core::PrintAt(app, 9, 10, "Your last group was:-");
  std::string group = LastGroup(app);
  if (!group.empty()) {
    core::ShowPrompt(app, core::Prompt::kRetype);
    if (core::WaitUpperKey(app).Is('R')) group.clear();
  }
  for (;;) {
    if (group.empty()) group = NewGroup(app);
    core::ClearRows(app, 8, 23);
    if (!group.empty()) break;
  }
  std::string text = morse::NormaliseCopy(app, group).symbols;

  morse::SendMode groupMode = morse::SendMode::kChecked;
  core::PrintAt(app, 8, 10, "Pause to type each symbol when sent, or send <C>ontinuous?");
  core::ShowPrompt(app, core::Prompt::kContinuousOrTyping);
  if (core::WaitUpperKey(app).Is('C')) {
    groupMode = morse::SendMode::kListen;
    core::PrintAt(app, 8, 10, "Insert Spaces?" + std::string(53, ' '));
    core::ShowPrompt(app, core::Prompt::kInsertSpaces);
    if (core::WaitUpperKey(app).Is('I')) text = morse::SpaceOut(text);
  }
  core::ClearRows(app, 8, 22);
  core::ShowMessage(app, core::Message::kReadyToGo);
  PlayGroup(app, text, groupMode);
}

}  // namespace

void TypeAndListen(core::App& app) {
  switch (Opening(app)) {
    case Choice::kIndividual: Individual(app); break;
    case Choice::kGroups: Groups(app); break;
    case Choice::kLeave: break;
  }
}

}  // namespace practice
