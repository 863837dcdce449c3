// Files -> Exam Files: a saved result is shown only on a secured system, or
// after the examiner named in it has given the registered password (which
// secures the system until the closing question).

#include "exams/exam_file_service.h"

#include <optional>
#include <string>

#include "core/error_trap.h"
#include "core/messages.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "examiner/examiner.h"
#include "exams/result_file.h"
#include "exams/results.h"
#include "files/chooser.h"
#include "files/practice_file.h"
#include "platform/keyboard.h"
#include "ui/entry_field.h"
#include "ui/window.h"

namespace exams {
namespace {

constexpr int kPasswordLength = 8;
enum class Next { kChooseAgain, kEnd };

void ShowRequest(core::App& app, const std::string& file) {
  core::ClearRows(app, 5, 23);
  ui::DrawDialog(app.screen, {9, 8, 17, 72}, " Examiner ");
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  core::PrintAt(app, 11, 21, "File requested: " + file);
  core::PrintAt(app, 12, 21, "File protected by: " + app.examinerName);
}

// On an open system: the password of the examiner named in the file. False
// when the entry was cancelled.
bool AskExaminer(core::App& app) {
  core::PrintAt(app, 14, 21, "Enter your password: ");
  const std::optional<std::string> password = ui::ReadPassword(
      app.screen, app.keyboard, app.colours.screenBack, {}, ui::EntryMode::kMasked, kPasswordLength);
  if (!password) return false;
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  examiner::CheckExaminer(app, *password);
  return true;
}

// The review itself, then the question whether to open the system again.
void Review(core::App& app, const std::string& file, exams::ResultRecord& record) {
  // A review is not a settings change: the file's speed is shown, not adopted.
  const int wpm = app.settings.wpm;
  exams::ShowResults(app, file, record);
  app.settings.wpm = wpm;

  app.screen.SetPrintArea(3, 25);
  core::SetNormalColours(app);
  core::ClearRows(app, 5, 23);
  ui::DrawDialog(app.screen, {9, 15, 13, 65}, " Examiner ");
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  core::PrintAt(app, 11, 17, "OPEN the system again? <Y>es_<N>o?");
  if (core::WaitUpperKey(app).Is('N')) return;
  app.systemSecured = false;
  app.securingPassword.clear();
}

Next Refused(core::App& app) {
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  core::PrintAt(app, 14, 21, "Examiner must open this File. <ESC> for Menu");
  const platform::Key key = app.keyboard.WaitKey();
  core::SetNormalColours(app);
  return key == platform::keys::kEsc ? Next::kEnd : Next::kChooseAgain;
}

Next ChooseAndReview(core::App& app) {
  app.screen.SetPrintArea(3, 25);
  core::ClearRows(app, 3, 25);
  core::ShowBanner(app, "+++++ EXAM FILE SERVICE +++++", 4);
  const std::optional<files::ChosenFile> chosen = files::ChooseFile(app, files::FileChoice::kResultFile);
  if (!chosen) return Next::kEnd;
  // The name check has said why it refused the name.
  if (chosen->refused) return Next::kChooseAgain;
  const std::string file = chosen->FileName();
  core::Outcome<exams::ResultRecord> read = exams::ReadResultFile(app, file);
  if (!read.value) {
    // A typed name the chooser does not check, or a file too large to read:
    // say so and let the examiner pick again, instead of leaving without a
    // word.
    if (read.failure != core::ErrorState::kNotFound && read.failure != core::ErrorState::kTooLarge)
      return Next::kEnd;
    core::ShowMessage(app, files::UnreadableMessage(read.failure, core::Message::kFileNotFound));
    return Next::kChooseAgain;
  }
  exams::ResultRecord& record = *read.value;
  app.candidateName = record.candidate;
  app.examinerName = record.examiner;

  ShowRequest(app, file);
  if (!app.systemSecured && !AskExaminer(app)) return Next::kEnd;
  if (app.systemSecured) {
    Review(app, file, record);
    return Next::kEnd;
  }
  return Refused(app);
}

}  // namespace

void ExamFileService(core::App& app) {
  while (ChooseAndReview(app) == Next::kChooseAgain) {
  }
  app.screen.SetPrintArea(3, 23);
  core::SetNormalColours(app);
  core::ClearRows(app, 3, 23);
}

}  // namespace exams
