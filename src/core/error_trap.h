#pragma once
// The one place where failures of file and device operations are decided.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/app.h"
#include "platform/errors.h"

namespace core {

// The failures a service expects and tests for itself, numbered as the
// trainer's errors always were.
enum class ErrorState {
  kNone = 0,
  kNotFound = 7,
  kExists = 8,
  kBadNameOrNumber = 10,
  kBadName = 18,
  kTooLarge = 19,  // a file over the read cap, which would not fit in memory
};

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

// What the trap made of one failure.
struct TrapDecision {
  TrapAction action = TrapAction::kContinue;
  // The expected failure the step was abandoned for, for the service to
  // test; kNone on a retry, or when the trap showed the failure itself.
  ErrorState failure = ErrorState::kNone;
};

// Handles a failure: passes the expected ones back to the caller, shows the
// others and asks. May throw ProgramExit when the user chooses to end.
TrapDecision ErrorTrap(App& app, platform::ErrorNumber number);

// How an operation under the error trap ended.
struct TrapOutcome {
  bool done = false;                       // it succeeded, at once or on a retry
  ErrorState failure = ErrorState::kNone;  // when given up, as TrapDecision has it

  explicit operator bool() const { return done; }
};

// What reading a value came to.
template <typename T>
struct Outcome {
  std::optional<T> value;  // when it was read in the end
  // When there is none: the expected failure, kNone when the error trap
  // showed the failure itself.
  ErrorState failure = ErrorState::kNone;
};

// Runs a file or device operation under the error trap.
TrapOutcome Trapped(App& app, const std::function<platform::ErrorNumber()>& operation);

// The trap for a save whose text is lost when it fails (a test's answer):
// every failure is named and offered a retry, none ends the program, and a
// working folder that has gone is named as such. Giving up reads as a bad
// file name, so the caller asks for another.
TrapDecision SaveErrorTrap(App& app, platform::ErrorNumber number);
// Runs such a save under that trap.
TrapOutcome TrappedSave(App& app, const std::function<platform::ErrorNumber()>& operation);

// Runs an operation that reads a value (a platform::Result) under the error
// trap.
template <typename Operation>
auto TrappedRead(App& app, Operation operation) -> Outcome<decltype(operation().value)> {
  for (;;) {
    auto result = operation();
    if (result.Ok()) return {std::move(result.value), ErrorState::kNone};
    const TrapDecision decision = ErrorTrap(app, result.error);
    if (decision.action == TrapAction::kContinue) return {std::nullopt, decision.failure};
  }
}

// Reads a whole file under the error trap. A directory of the name is
// reported as a directory, not as a missing file. A file over the read cap is
// no failure to retry or to ask about: it comes back as kTooLarge for the
// caller to say so.
Outcome<std::string> ReadWholeFile(App& app, std::string_view name);

}  // namespace core
