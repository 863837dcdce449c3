// File practice and listening to a file: a practice file's text sent in
// Morse, copied with scoring or only heard.

#include <string>
#include <vector>

#include "files/chooser.h"
#include "files/practice_file.h"
#include "help/help.h"
#include "morse/copy_check.h"
#include "morse/sending_pass.h"
#include "platform/keyboard.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"
#include "shell/messages.h"
#include "shell/numbers.h"
#include "shell/prompt.h"
#include "shell/screen_layout.h"
#include "shell/text.h"

namespace practice {
namespace {

constexpr int kListening = 24;
bool Listening(const shell::App& app) { return app.listenFlag == kListening; }

// The file's lines as they are, from row 7, scrolling inside rows 7 to 20.
void DisplayLines(shell::App& app, const std::vector<std::string>& lines) {
  app.screen.SetPrintArea(7, 20);
  bool first = true;
  for (const std::string& line : lines) {
    if (!first) app.screen.NewLine();
    first = false;
    app.screen.Locate(app.screen.CursorRow(), 10);
    app.screen.Print(line);
  }
  app.screen.ResetPrintArea();
}

void OfferSettingsChange(shell::App& app) {
  for (;;) {
    shell::ClearRows(app, 5, 21);
    const auto& s = app.settings;
    shell::PrintAt(app, 6, 20,
                   "WPM = " + shell::PlainNumber(s.wpm) + " : Tone = " + shell::PlainNumber(s.frequency) +
                       " : Video = " + s.video);
    if (Listening(app)) {
      shell::ShowPrompt(app, "Any");
      app.keyboard.WaitKey();
      break;
    }
    shell::ShowPrompt(app, "Chg");
    shell::PrintAt(app, 20, 5, "Do you want to make any changes? Yes/No? Although each new letter is only");
    shell::PrintAt(app, 21, 5, "sent after you type the last one, WPM affects the sound of each symbol.");
    if (shell::WaitUpperKey(app) != "Y") break;
    setup::SetupScreen(app, 24);
  }
  shell::ClearRows(app, 20, 21);
}

// Chooses a file and sends it. False when the student left the chooser.
bool PracticeOnce(shell::App& app) {
  std::string display;
  for (;;) {
    shell::ClearRows(app, 3, 23);
    shell::ShowBanner(
        app, Listening(app) ? "+++++ LISTEN TO A FILE +++++" : "+++++ FILE PRACTICE SERVICE +++++", 4);
    files::ChooseFile(app, 25);
    if (app.chosenFile.empty() || app.chosenFile == platform::keys::kEsc) return false;
    shell::ClearRows(app, 21, 22);
    shell::PrintAt(app, 22, 11, app.chosenFile);
    shell::ClearRows(app, 7, 20);
    if (Listening(app)) break;
    if (app.errorState == 11) continue;
    shell::PrintAt(app, 7, 10, "Display the text Yes / No?");
    shell::ShowPrompt(app, "Dsp");
    display = shell::WaitUpperKey(app);
    shell::ClearRows(app, 7, 7);
    break;
  }

  app.testText.clear();
  app.screen.Locate(7, 10);
  app.screen.ShowCursor(false);
  std::vector<std::string> lines;
  if (!files::ReadPracticeLines(app, app.chosenFile, lines)) {
    // A refused name (10 or 18) is a bad file name; anything else counts as
    // a file that is not there.
    const bool badName = app.errorState == 10 || app.errorState == 18;
    shell::ShowMessage(app, badName ? "B" : "F");
    shell::ClearRows(app, 22, 22);
    app.errorState = 0;
    return true;
  }
  if (display == "Y") DisplayLines(app, lines);
  app.testText = files::NormaliseFileText(app, files::JoinForSending(lines));
  if (display == "Y") shell::ShowMessage(app, "");
  // An empty file has nothing to send.
  if (app.testText.empty()) return true;

  OfferSettingsChange(app);
  int mode = Listening(app) ? 18 : 2;
  if (mode == 2) {
    int row = 17;
    help::ShowHelpSection(app, "11", "12", row);
    shell::ShowMessage(app, "Q");
  }
  morse::SendMorse(app, app.testText, mode);
  if (!Listening(app)) morse::ShowScore(app, app.correctCount, app.wrongCount, app.repeatCount);
  return true;
}

}  // namespace

void FilePractice(shell::App& app) {
  // "Practice some more" runs the whole service again with ListenFlag kept.
  while (PracticeOnce(app)) {
    shell::ShowPrompt(app, " Practice some more? Type <Y>es, any other key for File Menu.... ");
    if (shell::WaitUpperKey(app) != "Y") break;
  }
  app.listenFlag = 0;
}

}  // namespace practice
