#pragma once
// The one place where failures of file and device operations are decided.

#include <functional>
#include <optional>
#include <utility>

#include "core/app.h"
#include "platform/errors.h"

namespace core {

// Ends the program from any depth; main() catches it after restoring the
// terminal. The code is the exit status: 0 for Quit, 1 when the user ended
// the program at an error prompt.
struct ProgramExit {
  int code = 0;
};

enum class TrapAction {
  kContinue,  // the failing step is abandoned; the service goes on
  kRetry,     // the failing step is tried again
};

// Handles a failure: records the expected ones in errorState, shows the
// others and asks. May throw ProgramExit when the user chooses to end.
TrapAction ErrorTrap(App& app, platform::ErrorNumber number);

// Runs a file or device operation under the error trap. Returns true when
// the operation succeeded in the end.
bool Trapped(App& app, const std::function<platform::ErrorNumber()>& operation);

// Runs an operation that reads a value (a platform::Result) under the error
// trap: the value when it was read in the end, nothing when given up.
template <typename Operation>
auto TrappedRead(App& app, Operation operation) -> std::optional<decltype(operation().value)> {
  for (;;) {
    auto result = operation();
    if (result.Ok()) return std::move(result.value);
    if (ErrorTrap(app, result.error) == TrapAction::kContinue) return std::nullopt;
  }
}

}  // namespace core
