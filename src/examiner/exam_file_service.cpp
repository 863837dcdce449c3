// Files -> Exam Files: a saved result is shown only on a secured system, or
// after the examiner named in it has given the registered password (which
// secures the system until the closing question).

#include <string>

#include "examiner/examiner.h"
#include "exams/result_file.h"
#include "exams/results.h"
#include "files/chooser.h"
#include "platform/keyboard.h"
#include "shell/screen_layout.h"
#include "shell/text.h"
#include "ui/entry_field.h"
#include "ui/window.h"

namespace examiner {
namespace {

constexpr int kChooseResultFile = 28;
constexpr int kExaminerCheck = 34;
constexpr int kPasswordLength = 8;
constexpr int kWindowFore = 14;
constexpr int kWindowBack = 3;
enum class Next { kChooseAgain, kEnd };

void ShowRequest(shell::App& app, const std::string& file) {
  shell::ClearRows(app, 5, 23);
  ui::DrawWindow(app, 9, 8, 17, 72, kWindowFore, kWindowBack, 0, 1, 0, 0, " Examiner ");
  app.screen.SetColour(kWindowFore, kWindowBack);
  shell::PrintAt(app, 11, 21, "File requested: " + file);
  shell::PrintAt(app, 12, 21, "File protected by: " + app.examinerName);
}

// On an open system: the password of the examiner named in the file. False
// when the entry was cancelled.
bool AskExaminer(shell::App& app) {
  shell::PrintAt(app, 14, 21, "Enter your password: ");
  std::string initial = "PW";
  int row = 0;
  int col = 0;
  std::string password = ui::ReadPassword(app, initial, row, col, "m", kPasswordLength);
  if (password == platform::keys::kEsc) return false;
  app.screen.SetColour(kWindowFore, kWindowBack);
  ExaminerService(app, kExaminerCheck, app.systemSecured, password);
  return true;
}

// The review itself, then the question whether to open the system again.
void Review(shell::App& app, const std::string& file, exams::ResultRecord& record) {
  std::string shown = file;
  // A review is not a settings change: the file's speed is shown, not adopted.
  const int wpm = app.settings.wpm;
  exams::ShowResults(app, shown, record);
  app.settings.wpm = wpm;

  app.screen.SetPrintArea(3, 25);
  shell::SetNormalColours(app);
  shell::ClearRows(app, 5, 23);
  ui::DrawWindow(app, 9, 15, 13, 65, kWindowFore, kWindowBack, 0, 1, 0, 0, " Examiner ");
  app.screen.SetColour(kWindowFore, kWindowBack);
  shell::PrintAt(app, 11, 17, "OPEN the system again? <Y>es_<N>o?");
  const std::string key = app.keyboard.WaitKey();
  if (key.size() == 1 && shell::Upper(key[0]) == 'N') return;
  app.systemSecured = 0;
  app.securingPassword.clear();
}

Next Refused(shell::App& app) {
  app.screen.SetColour(kWindowFore, kWindowBack);
  shell::PrintAt(app, 14, 21, "Examiner must open this File. <ESC> for Menu");
  const std::string key = app.keyboard.WaitKey();
  shell::SetNormalColours(app);
  return key == platform::keys::kEsc ? Next::kEnd : Next::kChooseAgain;
}

Next ChooseAndReview(shell::App& app) {
  app.screen.SetPrintArea(3, 25);
  shell::ClearRows(app, 3, 25);
  shell::ShowBanner(app, "+++++ EXAM FILE SERVICE +++++", 4);
  files::ChooseFile(app, kChooseResultFile);
  if (app.chosenFile.empty() || app.chosenFile == platform::keys::kEsc) {
    app.chosenFile.clear();
    return Next::kEnd;
  }
  const std::string file = app.chosenFile;
  exams::ResultRecord record;
  if (!exams::ReadResultFile(app, file, record)) return Next::kEnd;
  app.candidateName = record.candidate;
  app.examinerName = record.examiner;

  ShowRequest(app, file);
  if (app.systemSecured == 0 && !AskExaminer(app)) return Next::kEnd;
  if (app.systemSecured != 0) {
    Review(app, file, record);
    return Next::kEnd;
  }
  return Refused(app);
}

}  // namespace

void ExamFileService(shell::App& app) {
  while (ChooseAndReview(app) == Next::kChooseAgain) {
  }
  app.screen.SetPrintArea(3, 23);
  shell::SetNormalColours(app);
  shell::ClearRows(app, 3, 23);
}

}  // namespace examiner
