// File practice and listening to a file: a practice file's text sent in
// Morse, copied with scoring or only heard.

#include <string>
#include <vector>

#include "core/help_text.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "files/chooser.h"
#include "files/practice_file.h"
#include "morse/copy_check.h"
#include "morse/recording.h"
#include "morse/sending_pass.h"
#include "platform/keyboard.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"

namespace practice {
namespace {

// The file's lines as they are, from row 7, scrolling inside rows 7 to 20.
void DisplayLines(core::App& app, const platform::TextLines& lines) {
  app.screen.SetPrintArea(7, 20);
  bool first = true;
  for (const std::string_view line : lines) {
    if (!first) app.screen.NewLine();
    first = false;
    app.screen.Locate(app.screen.CursorRow(), 10);
    app.screen.Print(line);
  }
  app.screen.ResetPrintArea();
}

void OfferSettingsChange(core::App& app, bool listening) {
  for (;;) {
    core::ClearRows(app, 5, 21);
    const auto& s = app.settings;
    core::PrintAt(app, 6, 20,
                  "WPM = " + core::PlainNumber(s.wpm) + " : Tone = " + core::PlainNumber(s.frequency) +
                      " : Video = " + core::VideoText(s.codeBars));
    if (listening) {
      core::ShowPrompt(app, core::Prompt::kAnyKeyToListen);
      app.keyboard.WaitKey();
      break;
    }
    core::ShowPrompt(app, core::Prompt::kMakeChanges);
    core::PrintAt(app, 20, 5, "Do you want to make any changes? Yes/No? Although each new letter is only");
    core::PrintAt(app, 21, 5, "sent after you type the last one, WPM affects the sound of each symbol.");
    if (!core::WaitUpperKey(app).Is('Y')) break;
    setup::TemporarySetupScreen(app);
  }
  core::ClearRows(app, 20, 21);
}

// Chooses a file and sends it. False when the student left the chooser.
bool PracticeOnce(core::App& app, bool listening) {
  bool display = false;
  std::string name;
  for (;;) {
    core::ClearRows(app, 3, 23);
    core::ShowBanner(app, listening ? "+++++ LISTEN TO A FILE +++++" : "+++++ FILE PRACTICE SERVICE +++++",
                     4);
    const std::optional<files::ChosenFile> chosen = files::ChooseFile(app, files::FileChoice::kPracticeFile);
    if (!chosen) return false;
    name = chosen->FileName();
    core::ClearRows(app, 21, 22);
    core::PrintAt(app, 22, 11, name);
    core::ClearRows(app, 7, 20);
    if (listening) break;
    if (chosen->refused) continue;
    core::PrintAt(app, 7, 10, "Display the text Yes / No?");
    core::ShowPrompt(app, core::Prompt::kDisplay);
    display = core::WaitUpperKey(app).Is('Y');
    core::ClearRows(app, 7, 7);
    break;
  }

  app.screen.Locate(7, 10);
  app.screen.ShowCursor(false);
  core::Outcome<platform::TextLines> read = files::ReadPracticeLines(app, name);
  if (!read.value) {
    // A refused name (10 or 18) is a bad file name; anything else counts as
    // a file that is not there.
    const bool badName =
        read.failure == core::ErrorState::kBadNameOrNumber || read.failure == core::ErrorState::kBadName;
    core::ShowMessage(app, files::UnreadableMessage(read.failure, badName ? core::Message::kBadFileName
                                                                          : core::Message::kFileNotFound));
    core::ClearRows(app, 22, 22);
    return true;
  }
  if (display) DisplayLines(app, *read.value);
  std::string text = files::JoinForSending(*read.value);
  read.value.reset();  // only the text to send is kept
  text = files::NormaliseFileText(app, std::move(text));
  if (display) core::ShowMessage(app, core::Message::kPressAnyKey);
  // An empty file has nothing to send.
  if (text.empty()) return true;

  OfferSettingsChange(app, listening);
  const morse::SendMode mode = listening ? morse::SendMode::kListen : morse::SendMode::kChecked;
  if (mode == morse::SendMode::kChecked) {
    int row = 17;
    core::ShowHelpSection(app, core::HelpSection::kSingleSymbols, row);
    core::ShowMessage(app, core::Message::kQuickKeysToCome);
  }
  morse::PassOptions options = morse::PassOptionsFor(app, mode);
  options.listeningToFile = listening;
  const morse::PassReport report = morse::SendMorse(app, text, options);
  if (!listening) {
    morse::ShowScore(app, report.counts);
    morse::RecordOutcomes(app, morse::session_mode::kFilePractice, morse::JudgedOutcomes(report));
  }
  return true;
}

}  // namespace

void FilePractice(core::App& app, bool listening) {
  // "Practice some more" runs the whole service again, listening or not as before.
  while (PracticeOnce(app, listening)) {
    core::ShowPromptText(app, " Practice some more? Type <Y>es, any other key for File Menu.... ");
    if (!core::WaitUpperKey(app).Is('Y')) break;
  }
}

}  // namespace practice
