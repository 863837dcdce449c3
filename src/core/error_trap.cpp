#include "core/error_trap.h"

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"

namespace core {
namespace {

// The program ended on a failure, not by the user's Quit.
constexpr int kAbortStatus = 1;

constexpr std::string_view kRetryQuestion = " <R> to retry, any other key to give up . . . ";

void SoundBell(App& app) {
  app.screen.Locate(19, 10);
  app.sound.Bell();
  app.screen.NewLine();
}

// The trap's lines go over rows 24 and 25; whatever a dialog showed there
// (its own prompt, a key hint) comes back once the trap is answered.
class BottomRows {
 public:
  explicit BottomRows(const platform::TextScreen& screen) : cols_(screen.Cols()) {
    for (int row = kFirst; row <= platform::TextScreen::kRows; ++row) {
      for (int col = 1; col <= cols_; ++col) cells_.push_back(screen.CellAt(row, col));
    }
  }
  void Restore(platform::TextScreen& screen) const {
    if (screen.Cols() != cols_) return;
    std::size_t i = 0;
    for (int row = kFirst; row <= platform::TextScreen::kRows; ++row) {
      for (int col = 1; col <= cols_; ++col) screen.SetCell(row, col, cells_[i++]);
    }
  }

 private:
  static constexpr int kFirst = 24;
  int cols_;
  std::vector<platform::Cell> cells_;
};

// A directory, a failing or full disk and a read-only folder stay what they
// are until the user does something about them, so retrying blindly would
// never end: the user decides, and giving up reads as a bad file name.
TrapDecision ShowAndOfferRetry(App& app, std::string_view message) {
  app.screen.Locate(20, 10);
  ShowMessageText(app, message);
  ShowPromptText(app, kRetryQuestion);
  const platform::Key key = app.keyboard.WaitKey();
  ShowPrompt(app, Prompt::kNone);
  if (key.Upper().Is('R')) return {TrapAction::kRetry, ErrorState::kNone};
  return {TrapAction::kContinue, ErrorState::kBadNameOrNumber};
}

TrapDecision AskToGoOn(App& app, platform::ErrorNumber number) {
  ShowPromptText(app, " Error " + std::to_string(platform::Number(number)) +
                          " : <ENTER> to continue, any other key to abort. ");
  if (app.keyboard.WaitKey() == platform::keys::kEnter) return {TrapAction::kContinue, ErrorState::kNone};
  throw ProgramExit{kAbortStatus};
}

TrapDecision Decide(App& app, platform::ErrorNumber number) {
  using platform::ErrorNumber;
  switch (number) {
    case ErrorNumber::kBadFileNameOrNumber: return {TrapAction::kContinue, ErrorState::kBadNameOrNumber};
    case ErrorNumber::kFileNotFound: return {TrapAction::kContinue, ErrorState::kNotFound};
    case ErrorNumber::kFileAlreadyExists: return {TrapAction::kContinue, ErrorState::kExists};
    case ErrorNumber::kBadFileName: return {TrapAction::kContinue, ErrorState::kBadName};
    case ErrorNumber::kPathFileAccessError: return ShowAndOfferRetry(app, MessageText(Message::kDirectory));
    case ErrorNumber::kDeviceIoError: return ShowAndOfferRetry(app, MessageText(Message::kDiskError));
    case ErrorNumber::kDiskFull: return ShowAndOfferRetry(app, " Disk full ");
    case ErrorNumber::kPermissionDenied: return ShowAndOfferRetry(app, " Permission denied ");
    case ErrorNumber::kIllegalFunctionCall:
      ShowMessage(app, Message::kIllegalFunctionCall);
      throw ProgramExit{kAbortStatus};
    default:
      // Subscript errors included: retrying them would only fail again.
      return AskToGoOn(app, number);
  }
}

}  // namespace

TrapDecision ErrorTrap(App& app, platform::ErrorNumber number) {
  const BottomRows bottomRows(app.screen);
  SoundBell(app);
  const TrapDecision decision = Decide(app, number);
  bottomRows.Restore(app.screen);
  return decision;
}

namespace {

TrapOutcome RunTrapped(App& app, const std::function<platform::ErrorNumber()>& operation,
                       TrapDecision (*trap)(App&, platform::ErrorNumber)) {
  for (;;) {
    const platform::ErrorNumber number = operation();
    if (number == platform::ErrorNumber::kNoError) return {true, ErrorState::kNone};
    const TrapDecision decision = trap(app, number);
    if (decision.action == TrapAction::kContinue) return {false, decision.failure};
  }
}

// What a failed save says before the retry question.
std::string SaveFailureText(const App& app, platform::ErrorNumber number) {
  using platform::ErrorNumber;
  // Whatever the call said, a folder removed or replaced under the program
  // is the cause, and the one the user can put right.
  if (!app.files.FolderPresent()) return " Folder not found ";
  switch (number) {
    case ErrorNumber::kPathFileAccessError: return MessageText(Message::kDirectory);
    case ErrorNumber::kDeviceIoError: return MessageText(Message::kDiskError);
    case ErrorNumber::kDiskFull: return " Disk full ";
    case ErrorNumber::kPermissionDenied: return " Permission denied ";
    case ErrorNumber::kOutOfMemory: return " Out of memory ";
    case ErrorNumber::kFileNotFound:
    case ErrorNumber::kPathNotFound: return " Path not found ";
    case ErrorNumber::kBadFileName: return " Bad Filename ";
    default: return " Error " + std::to_string(platform::Number(number)) + " ";
  }
}

}  // namespace

TrapOutcome Trapped(App& app, const std::function<platform::ErrorNumber()>& operation) {
  return RunTrapped(app, operation, &ErrorTrap);
}

TrapDecision SaveErrorTrap(App& app, platform::ErrorNumber number) {
  const BottomRows bottomRows(app.screen);
  SoundBell(app);
  const TrapDecision decision = ShowAndOfferRetry(app, SaveFailureText(app, number));
  bottomRows.Restore(app.screen);
  return decision;
}

TrapOutcome TrappedSave(App& app, const std::function<platform::ErrorNumber()>& operation) {
  return RunTrapped(app, operation, &SaveErrorTrap);
}

Outcome<std::string> ReadWholeFile(App& app, std::string_view name) {
  using platform::ErrorNumber;
  for (;;) {
    platform::Result<std::string> read = app.files.ReadFile(name);
    if (read.Ok()) return {std::move(read.value), ErrorState::kNone};
    if (read.error == ErrorNumber::kOutOfMemory) return {std::nullopt, ErrorState::kTooLarge};
    // The file layer reads a directory as no file at all; the user is told
    // what it is. A pipe, a device or a link out of the folder stays missing.
    if (read.error == ErrorNumber::kFileNotFound &&
        app.files.FileLength(name).error == ErrorNumber::kPathFileAccessError) {
      read.error = ErrorNumber::kPathFileAccessError;
    }
    const TrapDecision decision = ErrorTrap(app, read.error);
    if (decision.action == TrapAction::kContinue) return {std::nullopt, decision.failure};
  }
}

}  // namespace core
