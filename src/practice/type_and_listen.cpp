// Type and listen: single characters sounded as they are typed, or a typed
// group kept in GROUP.DAT and played back.

#include <string>
#include <vector>

#include "help/help.h"
#include "morse/copy_check.h"
#include "morse/sending_pass.h"
#include "platform/line_input.h"
#include "platform/text_items.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"
#include "shell/error_trap.h"
#include "shell/messages.h"
#include "shell/numbers.h"
#include "shell/prompt.h"
#include "shell/screen_layout.h"
#include "shell/text.h"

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

Choice Opening(shell::App& app) {
  for (;;) {
    shell::ClearRows(app, 3, 23);
    shell::ShowBanner(app, "+++++ TYPE AND LISTEN +++++", 4);
    const auto& s = app.settings;
    shell::PrintAt(app, 6, 19,
                   "WPM = " + shell::PlainNumber(s.wpm) + " : Tone = " + shell::PlainNumber(s.frequency) +
                       " : Video =  " + s.video);
    shell::PrintAt(app, 8, 10, "Do you want to make any changes? Yes/No");
    shell::ShowPrompt(app, "Chg");
    if (shell::WaitUpperKey(app) != "Y") break;
    setup::SetupScreen(app, 24);
  }
  shell::ShowPrompt(app, "IG");
  shell::ClearRows(app, 7, 22);
  shell::PrintAt(app, 8, 10, "Type the letters <I>ndividually or in <G>roups?");
  for (;;) {
    const std::string key = shell::WaitUpperKey(app);
    if (key == "I") return Choice::kIndividual;
    if (key == "G") return Choice::kGroups;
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
std::string BracketEntry(shell::App& app, Position& at) {
  const int bracketCol = at.col;
  std::string typed = "[";
  shell::PrintAt(app, at.row, at.col, typed);
  ++at.col;
  for (int i = 0; i < kBracketKeys; ++i) {
    std::string key = shell::WaitUpperKey(app);
    if (key == platform::keys::kEnter) key = "]";
    if (key.size() != 1) key = " ";  // an extended key is no part of a prosign
    typed += key;
    shell::PrintAt(app, at.row, at.col, key);
    ++at.col;
    if (key == "]") {
      shell::PrintAt(app, at.row, bracketCol, std::string(typed.size(), ' '));
      at.col = bracketCol;
      return typed;
    }
  }
  return typed;
}

void Individual(shell::App& app) {
  shell::PrintAt(app, 8, 10, "Individual letters/characters....");
  shell::PrintAt(app, 10, 10, "Type in a letter or punctuation mark....");
  Position at;
  for (;;) {
    shell::ShowPrompt(app, "Ty");
    std::string key = shell::WaitUpperKey(app);
    if (key == platform::keys::kEsc) return;
    // Extended keys and Backspace are no symbols and have nothing to sound.
    if (platform::keys::IsExtended(key) || key == platform::keys::kBackspace) continue;
    if (key == "[") key = BracketEntry(app, at);
    std::string shown = key;
    if (key != " ") {
      const std::string symbols = morse::NormaliseCopy(app, key);
      int mode = 3;
      morse::SendMorse(app, symbols, mode);
      shown = morse::DisplayForm(symbols);
    }
    shell::PrintAt(app, at.row, at.col, shown);
    at.col += static_cast<int>(shown.size());
    if (at.col >= kWrapCol) {
      at.col = kFirstCol;
      ++at.row;
    }
    if (at.row >= kLastRow) {
      shell::ClearRows(app, kFirstRow, kLastRow);
      at.row = kFirstRow;
    }
  }
}

// The last group, shown from row 10; empty when there is none.
std::string LastGroup(shell::App& app) {
  std::string bytes;
  if (!shell::Trapped(app, [&] { return app.files.ReadFile(kGroupFile, bytes); })) return "";
  const std::vector<std::string> lines = platform::SplitLines(bytes);
  int row = 10;
  for (const std::string& line : lines) {
    if (row > 22) break;  // the rest is still played, only not shown
    shell::PrintAt(app, row++, 10, line.substr(0, 70));
  }
  return Joined(lines);
}

// Typed lines until an empty one; GROUP.DAT is rewritten with them.
std::string NewGroup(shell::App& app) {
  shell::ClearRows(app, 8, 23);
  int row = 10;
  help::ShowHelpSection(app, "8", "9", row);
  shell::ShowPrompt(app, "2");
  std::vector<std::string> lines;
  std::string bytes;
  int inputRow = 13;
  for (;;) {
    if (inputRow > 22) {
      shell::ClearRows(app, 13, 22);
      inputRow = 13;
    }
    app.screen.Locate(inputRow, 10);
    std::string line = platform::LineInput(app.screen, app.keyboard);
    if (line.empty()) break;
    bytes += line + "\r\n";
    lines.push_back(std::move(line));
    ++inputRow;
  }
  shell::Trapped(app, [&] { return app.files.WriteFile(kGroupFile, bytes); });
  // The group is what was typed even when the disk refused to keep it.
  return Joined(lines);
}

void PlayGroup(shell::App& app, const std::string& text, int groupMode) {
  for (;;) {
    if (groupMode == 2) shell::PrintAt(app, 19, 10, "Press <BACKSPACE> to repeat, <ESC> to stop....");
    int mode = groupMode;
    morse::SendMorse(app, text, mode);
    shell::ShowPrompt(app, "Pl");
    shell::ClearRows(app, 19, 19);
    for (;;) {
      const std::string key = app.keyboard.WaitKey();
      if (key == platform::keys::kEsc) return;
      if (key == platform::keys::kEnter) break;
    }
    shell::ClearRows(app, 9, 23);
  }
}

void Groups(shell::App& app) {
  shell::ClearRows(app, 8, 8);
  shell::PrintAt(app, 8, 10, "Groups, messages, etc . . .");
  shell::PrintAt(app, 9, 10, "Your last group was:-");
  std::string group = LastGroup(app);
  if (!group.empty()) {
    shell::ShowPrompt(app, "RT");
    if (shell::WaitUpperKey(app) == "R") group.clear();
  }
  for (;;) {
    if (group.empty()) group = NewGroup(app);
    shell::ClearRows(app, 8, 23);
    if (!group.empty()) break;
  }
  std::string text = morse::NormaliseCopy(app, group);

  int groupMode = 2;
  shell::PrintAt(app, 8, 10, "Pause to type each symbol when sent, or send <C>ontinuous?");
  shell::ShowPrompt(app, "C");
  if (shell::WaitUpperKey(app) == "C") {
    groupMode = 18;
    shell::PrintAt(app, 8, 10, "Insert Spaces?" + std::string(53, ' '));
    shell::ShowPrompt(app, "Insert");
    if (shell::WaitUpperKey(app) == "I") text = SpaceOut(text);
  }
  shell::ClearRows(app, 8, 22);
  shell::ShowMessage(app, "R");
  PlayGroup(app, text, groupMode);
}

}  // namespace

void TypeAndListen(shell::App& app) {
  switch (Opening(app)) {
    case Choice::kIndividual: Individual(app); break;
    case Choice::kGroups: Groups(app); break;
    case Choice::kLeave: break;
  }
}

}  // namespace practice
