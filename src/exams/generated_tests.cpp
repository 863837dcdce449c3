// The receiving tests whose text the trainer makes up itself: random
// groups, long random blocks and the Canadian amateur style test.

#include <cmath>
#include <string>

#include "exams/tests.h"
#include "help/help.h"
#include "morse/sending_pass.h"
#include "platform/keyboard.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"
#include "shell/messages.h"
#include "shell/numbers.h"
#include "shell/prompt.h"
#include "shell/screen_layout.h"
#include "shell/text.h"
#include "ui/entry_field.h"

namespace exams {
namespace {

constexpr int kRandomTest = 1;
constexpr int kLongTest = 2;
constexpr int kCanadaTest = 3;
constexpr int kGroupLength = 6;  // five symbols and a space
constexpr int kLongBlockGroups = 100;
constexpr int kCanadaGroups = 36;
constexpr int kCanadaWpm = 12;
// The count field holds three characters; a lower-case exponent ("9e9")
// could otherwise ask for billions of groups.
constexpr int kMaxGroups = 999;
// The symbols of CodeTable rows first..last, in table order.
std::string CodeRows(const shell::App& app, int first, int last) {
  std::string symbols;
  for (int row = first; row <= last; ++row)
    symbols.push_back(app.tables.codeTable[static_cast<std::size_t>(row)].symbol);
  return symbols;
}

std::string FamilySymbols(const shell::App& app, char family) {
  switch (family) {
    case 'A': return CodeRows(app, 1, 36);
    case 'O': return CodeRows(app, 1, 26);
    case 'N': return CodeRows(app, 27, 36);
    case 'I': return CodeRows(app, 1, 47);
    default: return "";
  }
}

// Whole copies of the family, so every symbol is equally likely, until the
// pool is longer than the text needs; drawn, then a space every sixth place.
std::string DrawGroups(shell::App& app, const std::string& family, int count) {
  const std::size_t length = static_cast<std::size_t>(count) * kGroupLength;
  std::string pool;
  while (pool.size() <= length) pool += family;
  std::string drawn = practice::RandomDraw(app, pool);
  for (std::size_t i = kGroupLength; i <= drawn.size(); i += kGroupLength) drawn[i - 1] = ' ';
  return drawn.substr(0, length);
}

// Shows the kind's introduction; returns the row of its settings line.
int Introduction(shell::App& app, int kind, bool restarted) {
  int row = 6;
  switch (kind) {
    case kRandomTest:
      shell::ShowBanner(app, "+++++++ RANDOM GROUP CODE TEST +++++++", 4);
      help::ShowHelpSection(app, "32", "33", row);
      app.testText.clear();
      return 15;
    case kLongTest:
      shell::ShowBanner(app, "+++++++ LONG RANDOM GROUP CODE TEST +++++++", 4);
      if (!restarted) {
        help::ShowHelpSection(app, "29", "30", row);
        shell::ShowMessage(app, "");
        shell::ClearRows(app, 5, 23);
      }
      return 6;
    default:
      shell::ShowBanner(app, "+++++++ CANADIAN AMATEUR RANDOM GROUP CODE TEST +++++++", 4);
      app.settings.wpm = kCanadaWpm;
      help::ShowHelpSection(app, "2", "3", row);
      setup::SetupScreen(app, 99);
      app.testText.clear();
      return 15;
  }
}

void ShowSettingsLine(shell::App& app, int row) {
  shell::PrintAt(app, row, 20,
                 "WPM = " + shell::PlainNumber(app.settings.wpm) + " : Tone = " +
                     shell::PlainNumber(app.settings.frequency) + " : Video = " + app.settings.video);
}

enum class Choice { kChange, kLeave, kGo };

Choice AskForChanges(shell::App& app) {
  int row = 20;
  help::ShowHelpSection(app, "5", "6", row);
  shell::ShowPrompt(app, "Chg");
  const std::string key = shell::Upper(app.keyboard.WaitKey());
  if (key == "Y") return Choice::kChange;
  if (key == platform::keys::kEsc) return Choice::kLeave;
  return Choice::kGo;
}

std::string AskName(shell::App& app) {
  shell::PrintAt(app, 18, 6, "Candidate's Name: ");
  std::string initial;
  int row = 0;
  int col = 0;
  return ui::ReadPassword(app, initial, row, col, "m", 30);
}

void ReadCandidateName(shell::App& app) {
  shell::ClearRows(app, 20, 21);
  std::string name = AskName(app);
  while (name.empty()) {
    shell::PrintAt(app, 19, 6, "Confirm NO Name by pressing <ESC>");
    name = AskName(app);
  }
  if (name == platform::keys::kEsc) {
    name.clear();
    shell::ClearRows(app, 18, 19);
  }
  app.candidateName = name;
  shell::ClearRows(app, 18, 21);
}

char AskFamily(shell::App& app) {
  for (;;) {
    shell::PrintAt(app, 18, 6, "<A>lphanumeric, <O>nly alpha, <N>umeric only, or <I>nclude pro-signs?");
    shell::PrintAt(app, 19, 6, "<A>, <O>, <N> or <I>? ");
    const std::string key = shell::Upper(app.keyboard.WaitKey());
    if (key == "A" || key == "O" || key == "N" || key == "I") {
      shell::ClearRows(app, 18, 20);
      return key[0];
    }
  }
}

int AskCount(shell::App& app) {
  for (;;) {
    shell::PrintAt(app, 18, 6, "How many groups/words (5 symbols + 1 space each)? ");
    std::string initial;
    int row = 0;
    int col = 0;
    const double value = std::nearbyint(shell::Val(ui::ReadPassword(app, initial, row, col, "n", 3)));
    if (value >= 1 && value <= kMaxGroups) return static_cast<int>(value);
  }
}

void SendTest(shell::App& app, const std::string& text, int mode) {
  shell::ClearRows(app, 5, 23);
  morse::SendMorse(app, text, mode);
}

void RunGroupTest(shell::App& app, int kind) {
  shell::SetNormalColours(app);
  char family = 'I';
  int count = kCanadaGroups;
  if (kind == kRandomTest) {
    family = AskFamily(app);
    count = AskCount(app);
  }
  app.testText = GroupTestText(app, family, count);
  shell::ClearRows(app, 18, 19);
  const std::string text = app.testText;
  SendTest(app, text, 1);
}

void RunLongTest(shell::App& app) {
  shell::PrintAt(app, 12, 31, "Please stand by . .");
  const std::string text = LongTestText(app);
  app.testText.clear();
  SendTest(app, text, 4);
}

}  // namespace

std::string GroupTestText(shell::App& app, char family, int count) {
  const std::string symbols = FamilySymbols(app, family);
  if (symbols.empty() || count < 1) return "";
  return DrawGroups(app, symbols, count);
}

std::string LongTestText(shell::App& app) {
  const std::string letters = FamilySymbols(app, 'O');
  const std::string digits = FamilySymbols(app, 'N');
  std::string text;
  for (int pair = 0; pair < 3; ++pair) {
    text += DrawGroups(app, letters, kLongBlockGroups);
    text += DrawGroups(app, digits, kLongBlockGroups);
  }
  return text;
}

void RunGeneratedTest(shell::App& app, int kind) {
  if (kind < kRandomTest || kind > kCanadaTest) {
    shell::ClearRows(app, 3, 23);
    return;
  }
  app.settings.video = "OFF";
  app.codeDisplay = 0;
  shell::ClearRows(app, 3, 4);
  bool restarted = false;
  for (;;) {
    shell::ClearRows(app, 5, 23);
    ShowSettingsLine(app, Introduction(app, kind, restarted));
    const Choice choice = AskForChanges(app);
    if (choice == Choice::kLeave) {
      shell::ClearRows(app, 3, 23);
      return;
    }
    if (choice == Choice::kGo) break;
    setup::SetupScreen(app, 24);
    restarted = true;
    shell::ClearRows(app, 5, 21);
  }
  ReadCandidateName(app);
  if (kind == kLongTest) {
    RunLongTest(app);
  } else {
    RunGroupTest(app, kind);
  }
  shell::ClearRows(app, 3, 23);
}

}  // namespace exams
