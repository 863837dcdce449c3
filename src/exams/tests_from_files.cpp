// A receiving test from a practice file an examiner prepared: choose the
// file, maybe change the settings or space the symbols out, send it as a
// test, and repeat it on request.

#include <string>
#include <vector>

#include "core/help_text.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "exams/test_pass.h"
#include "exams/tests.h"
#include "files/chooser.h"
#include "files/practice_file.h"
#include "morse/random_text.h"
#include "platform/keyboard.h"
#include "setup/setup_screen.h"

namespace exams {
namespace {

const std::string kAgainPrompt = " <Y>es to do the test again; <ANY_OTHER_KEY> for the Menu ";

const std::string kEmptyFileMessage =
    " The file is empty: nothing to send. Press <ANY KEY> to continue . . . ";

bool HasSymbols(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

enum class Chosen { kLeave, kChooseAgain, kReady };

// The choice and reading steps; on kReady text holds the text of the file
// named in name.
Chosen ChooseAndRead(core::App& app, std::string& name, std::string& text) {
  core::ClearRows(app, 3, 25);
  core::ShowBanner(app, "+++++ EXAMS FROM FILES +++++", 4);
  const std::optional<files::ChosenFile> chosen = files::ChooseFile(app, files::FileChoice::kPracticeFile);
  if (!chosen) return Chosen::kLeave;
  name = chosen->FileName();
  core::ClearRows(app, 7, 23);
  if (chosen->refused) return Chosen::kChooseAgain;

  core::Outcome<platform::TextLines> read = files::ReadPracticeLines(app, name);
  if (!read.value) {
    core::ClearRows(app, 8, 8);
    if (read.failure != core::ErrorState::kTooLarge) core::PrintAt(app, 8, 10, name + " not found.");
    core::ShowMessage(app, files::UnreadableMessage(read.failure, core::Message::kPressAnyKey));
    return Chosen::kLeave;
  }
  core::ClearRows(app, 7, 8);
  core::PrintAt(app, 22, 10, name);
  std::string joined = files::JoinForSending(*read.value);
  read.value.reset();  // only the text to send is kept
  // Nothing to send would make a test of silence, scored against nothing.
  if (!HasSymbols(joined)) {
    core::ShowMessageText(app, kEmptyFileMessage);
    return Chosen::kChooseAgain;
  }
  text = files::NormaliseFileText(app, std::move(joined));
  return Chosen::kReady;
}

std::string SettingsNumbers(const core::App& app, const std::string& afterWpm) {
  return "WPM = " + core::PlainNumber(app.settings.wpm) + afterWpm +
         "Tone = " + core::PlainNumber(app.settings.frequency) +
         " : Video = " + core::VideoText(app.settings.codeBars);
}

void ShowFileName(core::App& app, const std::string& name) { core::PrintAt(app, 22, 10, "File:- " + name); }

void OfferSettingsChanges(core::App& app, const std::string& name) {
  for (;;) {
    core::ClearRows(app, 7, 8);
    core::PrintAt(app, 6, 21, SettingsNumbers(app, " : "));
    ShowFileName(app, name);
    int row = 8;
    core::ShowHelpSection(app, core::HelpSection::kChangesForThisTest, row);
    core::ShowPrompt(app, core::Prompt::kMakeChanges);
    if (!core::WaitUpperKey(app).Is('Y')) return;
    setup::TemporarySetupScreen(app);
    core::ClearRows(app, 3, 25);
  }
}

void OfferSpaces(core::App& app, std::string& text) {
  core::ClearRows(app, 7, 21);
  core::PrintAt(app, 8, 10, "<I>nsert Spaces? Press <I>");
  core::ShowPrompt(app, core::Prompt::kInsertSpaces);
  if (core::WaitUpperKey(app).Is('I')) {
    text = morse::SpaceOut(text);
    core::ClearRows(app, 7, 7);
    core::PrintAt(app, 6, 17, SettingsNumbers(app, " + spaces: "));
  }
  core::ClearRows(app, 7, 20);
}

// One test pass; true when the candidate asks for the same test again.
bool SendAndAskAgain(core::App& app, const std::string& name, TestPaper& paper) {
  ShowFileName(app, name);
  RunTestPass(app, paper, morse::SendMode::kTest);
  app.screen.SetPrintArea(3, 25);
  core::SetNormalColours(app);
  core::ClearRows(app, 5, 23);
  core::ShowPromptText(app, kAgainPrompt);
  for (;;) {
    const platform::Key key = core::WaitUpperKey(app);
    if (key.Is(' ')) continue;
    return key.Is('Y');
  }
}

}  // namespace

void ExamsFromFiles(core::App& app) {
  TestPaper paper;
  ExamsFromFiles(app, paper);
}

void ExamsFromFiles(core::App& app, TestPaper& paper) {
  const bool savedBars = app.settings.codeBars;
  app.settings.codeBars = false;
  paper = TestPaper{};
  paper.candidate = app.candidateName;

  std::string name;
  Chosen chosen = ChooseAndRead(app, name, paper.text);
  while (chosen == Chosen::kChooseAgain) chosen = ChooseAndRead(app, name, paper.text);
  if (chosen == Chosen::kLeave) return;

  OfferSettingsChanges(app, name);
  OfferSpaces(app, paper.text);
  // A repeat is the same test: its paper goes on.
  while (SendAndAskAgain(app, name, paper)) {
  }
  if (savedBars) app.settings.codeBars = true;
}

}  // namespace exams
