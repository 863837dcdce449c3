#pragma once
// The one place where failures of file and device operations are decided.

#include <functional>

#include "core/app.h"

namespace core {

// Ends the program from any depth; main() catches it after restoring the
// terminal.
struct ProgramExit {
  int code = 0;
};

enum class TrapAction {
  Continue,  // the failing step is abandoned; the service goes on
  Retry,     // the failing step is tried again
};

// Handles failure number n: records the expected ones in errorState, shows
// the others and asks. May throw ProgramExit when the user chooses to end.
TrapAction ErrorTrap(App& app, int number);

// Runs a file or device operation that returns 0 or an error number under
// the error trap. Returns true when the operation succeeded in the end.
bool Trapped(App& app, const std::function<int()>& operation);

}  // namespace core
