#include "core/error_trap.h"

#include <string>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"

namespace core {
namespace {

constexpr std::string_view kRetryQuestion = " <R> to retry, any other key to give up . . . ";

void SoundBell(App& app) {
  app.screen.Locate(19, 10);
  app.sound.Bell();
  app.screen.NewLine();
}

// A directory or a failing disk stays what it is, so retrying blindly would
// never end: the user decides, and giving up reads as a bad file name.
TrapAction ShowAndOfferRetry(App& app, std::string_view message) {
  app.screen.Locate(20, 10);
  ShowMessage(app, message);
  ShowPrompt(app, kRetryQuestion);
  const platform::Key key = app.keyboard.WaitKey();
  ShowPrompt(app, "");
  if (key.Upper().Is('R')) return TrapAction::kRetry;
  app.errorState = ErrorState::kBadNameOrNumber;
  return TrapAction::kContinue;
}

TrapAction AskToGoOn(App& app, platform::ErrorNumber number) {
  ShowPrompt(app, " Error " + std::to_string(platform::Number(number)) +
                      " : <ENTER> to continue, any other key to abort. ");
  if (app.keyboard.WaitKey() == platform::keys::kEnter) return TrapAction::kContinue;
  throw ProgramExit{0};
}

}  // namespace

TrapAction ErrorTrap(App& app, platform::ErrorNumber number) {
  using platform::ErrorNumber;
  SoundBell(app);
  switch (number) {
    case ErrorNumber::kBadFileNameOrNumber:
      app.errorState = ErrorState::kBadNameOrNumber;
      return TrapAction::kContinue;
    case ErrorNumber::kFileNotFound: app.errorState = ErrorState::kNotFound; return TrapAction::kContinue;
    case ErrorNumber::kFileAlreadyExists: app.errorState = ErrorState::kExists; return TrapAction::kContinue;
    case ErrorNumber::kBadFileName: app.errorState = ErrorState::kBadName; return TrapAction::kContinue;
    case ErrorNumber::kPathFileAccessError: return ShowAndOfferRetry(app, "D");
    case ErrorNumber::kDeviceIoError: return ShowAndOfferRetry(app, "M");
    case ErrorNumber::kIllegalFunctionCall: ShowMessage(app, "I"); throw ProgramExit{0};
    default:
      // Subscript errors included: retrying them would only fail again.
      return AskToGoOn(app, number);
  }
}

bool Trapped(App& app, const std::function<platform::ErrorNumber()>& operation) {
  for (;;) {
    const platform::ErrorNumber number = operation();
    if (number == platform::ErrorNumber::kNoError) return true;
    if (ErrorTrap(app, number) == TrapAction::kContinue) return false;
  }
}

}  // namespace core
