/*
 * Tests core::ErrorTrap and its wrappers Trapped and TrappedRead, which turn an operation's
 * ErrorNumber into an action and an ErrorState on a Harness's emulated screen and keyboard.
 * Harness::Run runs code with the keys typed beforehand and returns false when the code waits for
 * a key that never comes. The harness's sound events let the tests count bells. Expected file-name
 * failures ring once and return a state. Directory and disk faults show a message and retry on R,
 * while other faults ask for Enter or end the program by throwing ProgramExit with code 1. Rows 24
 * and 25 show their former contents after the trap.
 */
#include "core/error_trap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/screen_layout.h"
#include "support/harness.h"

namespace {

using core::ErrorState;
using platform::ErrorNumber;
using testing_support::Harness;
using testing_support::SoundEvent;

// Counts only bell events; other sound events are ignored.
int Bells(const Harness& h) {
  int bells = 0;
  for (const auto& event : h.sound.events) bells += event.kind == SoundEvent::kBell ? 1 : 0;
  return bells;
}

TEST(ErrorTrap, ExpectedFailuresAreRecordedAndTheServiceGoesOn) {
  const std::pair<ErrorNumber, ErrorState> cases[] = {
      {ErrorNumber::kBadFileNameOrNumber, ErrorState::kBadNameOrNumber},
      {ErrorNumber::kFileNotFound, ErrorState::kNotFound},
      {ErrorNumber::kFileAlreadyExists, ErrorState::kExists},
      {ErrorNumber::kBadFileName, ErrorState::kBadName}};
  for (const auto& [number, state] : cases) {
    SCOPED_TRACE(platform::Number(number));
    Harness h;
    // The decision starts as kRetry, so kContinue can only come from the trap.
    core::TrapDecision decision{core::TrapAction::kRetry, ErrorState::kNone};
    EXPECT_TRUE(h.Run([&, failure = number] { decision = core::ErrorTrap(h.app, failure); }));
    EXPECT_EQ(decision.action, core::TrapAction::kContinue);
    EXPECT_EQ(decision.failure, state);
    EXPECT_EQ(Bells(h), 1);
    // After an expected failure the cursor is at row 20, column 1, and row 25 is blank: no message
    // was left on screen.
    EXPECT_EQ(h.screen.CursorRow(), 20);
    EXPECT_EQ(h.screen.CursorCol(), 1);
    EXPECT_EQ(h.RowText(25), std::string(80, ' '));
  }
}

TEST(Trapped, MissingFileLeavesStateSevenAndOnlyTheBell) {
  Harness h;
  // Starts with a value, so an empty value afterwards shows that TrappedRead cleared it.
  core::Outcome<std::string> bytes{"unchanged", ErrorState::kNone};
  EXPECT_TRUE(
      h.Run([&] { bytes = core::TrappedRead(h.app, [&] { return h.app.files.ReadFile("NOFILE.MOR"); }); }));
  EXPECT_FALSE(bytes.value.has_value());
  EXPECT_EQ(bytes.failure, core::ErrorState::kNotFound);
  EXPECT_EQ(Bells(h), 1);
  // Every row stays blank: a missing file gives only the bell, with no message.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
}

TEST(Trapped, RemovingAMissingFileLeavesStateSeven) {
  Harness h;
  core::TrapOutcome outcome{true, ErrorState::kNone};
  EXPECT_TRUE(
      h.Run([&] { outcome = core::Trapped(h.app, [&] { return h.app.files.RemoveFile("NOFILE.MOR"); }); }));
  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(outcome.failure, core::ErrorState::kNotFound);
}

TEST(Trapped, DirectoryAndDiskFaultsRetryOnRAndGiveUpOtherwise) {
  struct Case {
    ErrorNumber number;
    std::string message;
    std::string answer;
    bool succeeded;
    int calls;
    ErrorState state;
  };
  const Case cases[] = {
      {ErrorNumber::kPathFileAccessError, " You tried to read a directory ", "r", true, 2, ErrorState::kNone},
      {ErrorNumber::kPathFileAccessError, " You tried to read a directory ", "R", true, 2, ErrorState::kNone},
      {ErrorNumber::kPathFileAccessError, " You tried to read a directory ", "\x1b", false, 1,
       ErrorState::kBadNameOrNumber},
      {ErrorNumber::kDeviceIoError, " Disk I/O error, possibly bad disk media ", "R", true, 2,
       ErrorState::kNone},
      {ErrorNumber::kDeviceIoError, " Disk I/O error, possibly bad disk media ", "\r", false, 1,
       ErrorState::kBadNameOrNumber},
      {ErrorNumber::kDiskFull, " Disk full ", "r", true, 2, ErrorState::kNone},
      {ErrorNumber::kDiskFull, " Disk full ", "\x1b", false, 1, ErrorState::kBadNameOrNumber},
      {ErrorNumber::kPermissionDenied, " Permission denied ", "R", true, 2, ErrorState::kNone},
      {ErrorNumber::kPermissionDenied, " Permission denied ", "\r", false, 1, ErrorState::kBadNameOrNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Number(c.number));
    Harness h;
    int calls = 0;
    // done starts opposite to the expected result and failure starts as kNotFound, so both must be
    // written by Trapped.
    core::TrapOutcome outcome{!c.succeeded, ErrorState::kNotFound};
    // The failure persists once; a retry then finds the operation working.
    auto operation = [&] { return ++calls == 1 ? c.number : ErrorNumber::kNoError; };
    // No key: the run stops while the message waits.
    EXPECT_FALSE(h.Run([&] { outcome = core::Trapped(h.app, operation); }));
    // The message starts at column 10 of row 25; Text's end column 9 + size covers exactly its
    // characters.
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.message.size())), c.message);

    Harness run;
    calls = 0;
    // "x" gets past the message; then R or r retries, while Esc or Enter gives up with
    // kBadNameOrNumber.
    run.Type("x").Type(c.answer);
    EXPECT_TRUE(run.Run([&] { outcome = core::Trapped(run.app, operation); })) << c.answer;
    EXPECT_EQ(outcome.done, c.succeeded) << c.answer;
    EXPECT_EQ(calls, c.calls) << c.answer;
    EXPECT_EQ(outcome.failure, c.state) << c.answer;
  }
}

// The exit status of a program ended by the trap.
int ExitCode(Harness& h, ErrorNumber number) {
  // An abort ends the program by throwing ProgramExit; if nothing is thrown, the test fails and 0
  // is returned.
  try {
    h.Run([&] { core::ErrorTrap(h.app, number); });
  } catch (const core::ProgramExit& exit) {
    return exit.code;
  }
  ADD_FAILURE() << "the program did not end";
  return 0;
}

TEST(ErrorTrap, IllegalFunctionCallShowsItsMessageThenEndsAsAFailure) {
  Harness h;
  h.Type("x");
  EXPECT_EQ(ExitCode(h, ErrorNumber::kIllegalFunctionCall), 1);
  // Columns 10 to 34 hold the first 25 characters of the message.
  EXPECT_EQ(h.Text(25, 10, 34), " Illegal Function Call, p");
  // No key left pending shows the trap read the typed "x".
  EXPECT_EQ(h.keyboard.Pending(), 0u);
}

TEST(ErrorTrap, RowsTwentyFourAndTwentyFiveShowAgainWhatTheyShowedBefore) {
  // Each key string leads through the trap's path for its fault, so the restore is checked after
  // giving up, retrying, going on and a bell alone.
  const std::pair<ErrorNumber, std::string> cases[] = {
      {ErrorNumber::kPathFileAccessError, "xx"},  // past the message, then give up
      {ErrorNumber::kDiskFull, "xr"},             // past the message, then retry
      {ErrorNumber::kInputPastEnd, "\r"},         // go on
      {ErrorNumber::kFileNotFound, ""},
  };
  for (const auto& [number, keys] : cases) {
    SCOPED_TRACE(platform::Number(number));
    Harness h;
    h.screen.SetColour(platform::Colour::kYellow, platform::Colour::kRed);
    core::PrintAt(h.app, 24, 3, "Save test as: <ENTER>");
    core::PrintAt(h.app, 25, 70, "<ESC> quits");
    // Whole cells are captured, colours included, since the yellow-on-red text must come back as
    // it was.
    std::vector<platform::Cell> before;
    for (int row : {24, 25}) {
      for (int col = 1; col <= 80; ++col) before.push_back(h.CellAt(row, col));
    }
    h.Type(keys);
    EXPECT_TRUE(h.Run([&, failure = number] { core::ErrorTrap(h.app, failure); }));
    std::vector<platform::Cell> after;
    for (int row : {24, 25}) {
      for (int col = 1; col <= 80; ++col) after.push_back(h.CellAt(row, col));
    }
    EXPECT_TRUE(after == before) << h.Dump();
  }
}

TEST(ErrorTrap, UnexpectedFailuresAskEnterToContinueOtherKeyEndsAsAFailure) {
  for (const auto& [number, text] :
       std::vector<std::pair<ErrorNumber, std::string>>{{ErrorNumber::kInputPastEnd, "62"},
                                                        {ErrorNumber::kSubscriptOutOfRange, "9"},
                                                        {ErrorNumber::kOutOfMemory, "7"}}) {
    SCOPED_TRACE(text);
    // The prompt is shown on row 25 from column 10, with the error's number in it.
    const std::string prompt = " Error " + text + " : <ENTER> to continue, any other key to abort. ";
    Harness asking;  // no key: the run stops while the prompt waits
    EXPECT_FALSE(asking.Run([&, failure = number] { core::ErrorTrap(asking.app, failure); }));
    EXPECT_EQ(asking.Text(25, 10, 9 + static_cast<int>(prompt.size())), prompt);

    Harness h;
    h.Press(platform::keys::kEnter);
    core::TrapDecision decision{core::TrapAction::kRetry, ErrorState::kNotFound};
    EXPECT_TRUE(h.Run([&, failure = number] { decision = core::ErrorTrap(h.app, failure); }));
    EXPECT_EQ(decision.action, core::TrapAction::kContinue);
    EXPECT_EQ(decision.failure, core::ErrorState::kNone);

    Harness abort;
    abort.Press(platform::keys::kEsc);
    EXPECT_EQ(ExitCode(abort, number), 1);
  }
}

}  // namespace
