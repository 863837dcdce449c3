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
  if (key.Upper().Is('R')) return TrapAction::Retry;
  app.errorState = 10;
  return TrapAction::Continue;
}

TrapAction AskToGoOn(App& app, int number) {
  ShowPrompt(app, " Error " + std::to_string(number) + " : <ENTER> to continue, any other key to abort. ");
  if (app.keyboard.WaitKey() == platform::keys::kEnter) return TrapAction::Continue;
  throw ProgramExit{0};
}

}  // namespace

TrapAction ErrorTrap(App& app, int number) {
  SoundBell(app);
  switch (number) {
    case 52: app.errorState = 10; return TrapAction::Continue;
    case 53: app.errorState = 7; return TrapAction::Continue;
    case 58: app.errorState = 8; return TrapAction::Continue;
    case 64: app.errorState = 18; return TrapAction::Continue;
    case 75: return ShowAndOfferRetry(app, "D");
    case 57: return ShowAndOfferRetry(app, "M");
    case 5: ShowMessage(app, "I"); throw ProgramExit{0};
    default:
      // Subscript errors (9) included: retrying them would only fail again.
      return AskToGoOn(app, number);
  }
}

bool Trapped(App& app, const std::function<int()>& operation) {
  for (;;) {
    const int number = operation();
    if (number == 0) return true;
    if (ErrorTrap(app, number) == TrapAction::Continue) return false;
  }
}

}  // namespace core
