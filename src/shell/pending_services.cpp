// Temporary stand-ins for routines still being written, so that everything
// links while the subsystems land. Each definition is weak: the real one
// replaces it as soon as its file exists. This file goes once all are built.

#include <stdexcept>

#include "examiner/examiner.h"
#include "exams/editor.h"
#include "exams/result_file.h"
#include "exams/results.h"
#include "exams/tests.h"
#include "files/chooser.h"
#include "files/file_services.h"
#include "help/help.h"
#include "morse/copy_check.h"
#include "morse/sender.h"
#include "morse/sending_pass.h"
#include "morse/test_pass.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"
#include "shell/error_trap.h"
#include "shell/messages.h"
#include "shell/program.h"
#include "shell/prompt.h"
#include "shell/screen_layout.h"
#include "ui/entry_field.h"
#include "ui/menu_bar.h"
#include "ui/screen_save.h"
#include "ui/window.h"

// Expands to the GCC and Clang weak attribute. At link time, any non-weak definition with the same
// namespace and signature wins, so each body below runs only when no such definition is linked in.
#define PENDING __attribute__((weak))

namespace {
// Marked [[noreturn]] because it always throws. That lets the bodies below that return
// std::string, bool, int, double, TrapAction or Scores end without a return statement. The message
// starts with the given name, so a caught std::logic_error tells which routine was reached.
[[noreturn]] void NotBuilt(const char* name) { throw std::logic_error(std::string(name) + " is not built yet"); }
// Unlike NotBuilt, this prints a one-line notice at row 22, column 10 and then returns normally. A
// menu entry that reaches it simply comes back to its caller instead of ending in an exception.
void NotAvailable(shell::App& app) {
  app.screen.Locate(22, 10);
  app.screen.Print("This service is not available yet.");
}
}  // namespace

namespace shell {
// No shell routine here prints anything: each throws at its first statement, RunProgram and
// StartUp included.
PENDING void ApplyColourScheme(App&, std::string&) { NotBuilt("ApplyColourScheme"); }
PENDING void ClearRows(App&, int, int) { NotBuilt("ClearRows"); }
PENDING void ShowBanner(App&, std::string_view, int) { NotBuilt("ShowBanner"); }
PENDING void ShowTitleScreen(App&) { NotBuilt("ShowTitleScreen"); }
PENDING void SetNormalColours(App&) { NotBuilt("SetNormalColours"); }
PENDING void PrintAt(App&, int, int, std::string_view) { NotBuilt("PrintAt"); }
PENDING void ShowPrompt(App&, std::string_view) { NotBuilt("ShowPrompt"); }
PENDING std::string PromptText(std::string_view) { NotBuilt("PromptText"); }
PENDING void ShowMessage(App&, std::string_view) { NotBuilt("ShowMessage"); }
PENDING std::string MessageText(std::string_view) { NotBuilt("MessageText"); }
PENDING void ValidateFileName(App&, std::string&) { NotBuilt("ValidateFileName"); }
PENDING TrapAction ErrorTrap(App&, int) { NotBuilt("ErrorTrap"); }
// Throws before the callable is ever invoked, so the work it would guard is never done and no
// error code is returned.
PENDING bool Trapped(App&, const std::function<int()>&) { NotBuilt("Trapped"); }
PENDING void RunProgram(App&) { NotBuilt("RunProgram"); }
PENDING void StartUp(App&) { NotBuilt("StartUp"); }
PENDING void ShowExitScreen(App&) { NotBuilt("ShowExitScreen"); }
PENDING void MainMenuLoop(App&) { NotBuilt("MainMenuLoop"); }
PENDING bool Dispatch(App&, int, int) { NotBuilt("Dispatch"); }
}  // namespace shell

namespace ui {
// The window, screen-save, menu and password routines throw as well. SaveScreenRect and
// RestoreScreenRect leave the vector they are handed untouched.
PENDING void DrawWindow(shell::App&, double, double, double, double, int, int, int, int, int, int, std::string_view) {
  NotBuilt("DrawWindow");
}
PENDING int ScreenSaveSize(int, int, int, int) { NotBuilt("ScreenSaveSize"); }
PENDING void SaveScreenRect(const platform::TextScreen&, int, int, int, int, std::vector<int>&) {
  NotBuilt("SaveScreenRect");
}
PENDING void RestoreScreenRect(platform::TextScreen&, int, int, int, int, const std::vector<int>&) {
  NotBuilt("RestoreScreenRect");
}
PENDING void MenuBar(shell::App&, char, int, const MenuColours&, int&, int&) { NotBuilt("MenuBar"); }
PENDING int PullDownList(shell::App&, int, int, int, int, int, char, const MenuColours&) { NotBuilt("PullDownList"); }
PENDING void PrintHotLabel(shell::App&, std::string_view, const MenuColours&, char, int) { NotBuilt("PrintHotLabel"); }
PENDING std::string ReadPassword(shell::App&, std::string&, int&, int&, std::string_view, int) {
  NotBuilt("ReadPassword");
}
}  // namespace ui

namespace setup {
// The setup and help entries split: the two menu entries print the notice and ignore their int
// argument, while RecomputeTiming throws.
PENDING void SetupScreen(shell::App& app, int) { NotAvailable(app); }
PENDING void RecomputeTiming(shell::App&) { NotBuilt("RecomputeTiming"); }
}  // namespace setup

namespace help {
// Has an empty body: it prints nothing, does not throw and leaves the int it receives by reference
// as it was.
PENDING void ShowHelpSection(shell::App&, std::string_view, std::string_view, int&) {}
PENDING void HelpMenu(shell::App& app, int) { NotAvailable(app); }
}  // namespace help

namespace morse {
// Every morse routine throws, so any sending, copy-checking, scoring or test-pass step fails at
// its first call. Its reference arguments are left as they were.
PENDING void SendCharacter(shell::App&, char, const PassTiming&, int) { NotBuilt("SendCharacter"); }
PENDING double TextDuration(const shell::App&, std::string_view) { NotBuilt("TextDuration"); }
PENDING bool HeldEscapeAbort(shell::App&) { NotBuilt("HeldEscapeAbort"); }
PENDING std::string NormaliseCopy(shell::App&, std::string_view) { NotBuilt("NormaliseCopy"); }
PENDING std::string DisplayForm(std::string_view) { NotBuilt("DisplayForm"); }
PENDING void ShowScore(shell::App&, float&, int, int) { NotBuilt("ShowScore"); }
PENDING void SendMorse(shell::App&, const std::string&, int&) { NotBuilt("SendMorse"); }
PENDING bool BeginTestPass(shell::App&, const std::string&, int, TestPassState&, PassTiming&) {
  NotBuilt("BeginTestPass");
}
PENDING void EndTestPass(shell::App&, const std::string&, int&, TestPassState&) { NotBuilt("EndTestPass"); }
PENDING void CleanTypedCopy(std::string&) { NotBuilt("CleanTypedCopy"); }
}  // namespace morse

namespace practice {
// The three practice services print the notice and return; RandomDraw, SpaceOut and CheckGroups
// throw.
PENDING void TypeAndListen(shell::App& app) { NotAvailable(app); }
PENDING void RandomPracticeGroups(shell::App& app) { NotAvailable(app); }
PENDING void FilePractice(shell::App& app) { NotAvailable(app); }
PENDING std::string RandomDraw(shell::App&, std::string_view) { NotBuilt("RandomDraw"); }
PENDING std::string SpaceOut(std::string_view) { NotBuilt("SpaceOut"); }
PENDING void CheckGroups(shell::App&, const std::string&, int&, std::string_view) { NotBuilt("CheckGroups"); }
}  // namespace practice

namespace exams {
// Result-file, editing, scoring and report routines throw. Only the two test services at the end
// of this namespace print the notice, and RunGeneratedTest ignores its int.
PENDING void SaveResultFile(shell::App&, std::string&, ResultRecord&) { NotBuilt("SaveResultFile"); }
PENDING bool ReadResultFile(shell::App&, const std::string&, ResultRecord&) { NotBuilt("ReadResultFile"); }
PENDING void CompleteResultFile(shell::App&, const std::string&, const std::string&, float, ResultRecord&) {
  NotBuilt("CompleteResultFile");
}
PENDING std::string EncodeResultRecord(const ResultRecord&) { NotBuilt("EncodeResultRecord"); }
PENDING bool DecodeResultRecord(const std::string&, ResultRecord&) { NotBuilt("DecodeResultRecord"); }
PENDING void EditText(shell::App&, int, int, int, int, std::string&, std::string&) { NotBuilt("EditText"); }
PENDING Scores ComputeScores(const std::string&, const std::string&) { NotBuilt("ComputeScores"); }
PENDING std::string BuildReport(const std::string&, const ResultRecord&, const std::string&) {
  NotBuilt("BuildReport");
}
PENDING void ShowResults(shell::App&, std::string&, ResultRecord&) { NotBuilt("ShowResults"); }
PENDING int PrinterErrorFor(int) { NotBuilt("PrinterErrorFor"); }
PENDING void RunGeneratedTest(shell::App& app, int) { NotAvailable(app); }
PENDING void ExamsFromFiles(shell::App& app) { NotAvailable(app); }
}  // namespace exams

namespace files {
// ChooseFile and DirectoryListing throw. The five other file services print the notice, and
// FileViewService ignores its name argument.
PENDING void ChooseFile(shell::App&, int) { NotBuilt("ChooseFile"); }
PENDING void FileListService(shell::App& app) { NotAvailable(app); }
PENDING std::string DirectoryListing(const platform::FileSystem&, std::string_view) { NotBuilt("DirectoryListing"); }
PENDING void FileTypingService(shell::App& app) { NotAvailable(app); }
PENDING void FileViewService(shell::App& app, std::string_view) { NotAvailable(app); }
PENDING void FilePrintService(shell::App& app) { NotAvailable(app); }
PENDING void FileDeleteService(shell::App& app) { NotAvailable(app); }
}  // namespace files

namespace examiner {
// Both examiner services print the notice. ExaminerService leaves its int and string reference
// arguments unchanged.
PENDING void ExaminerService(shell::App& app, int, int&, std::string&) { NotAvailable(app); }
PENDING void ExamFileService(shell::App& app) { NotAvailable(app); }
}  // namespace examiner
