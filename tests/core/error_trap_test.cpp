#include "core/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

using testing_support::Harness;
using testing_support::SoundEvent;

int Bells(const Harness& h) {
  int bells = 0;
  for (const auto& event : h.sound.events) bells += event.kind == SoundEvent::kBell ? 1 : 0;
  return bells;
}

TEST(ErrorTrap, ExpectedFailuresAreRecordedAndTheServiceGoesOn) {
  const std::pair<int, int> cases[] = {{52, 10}, {53, 7}, {58, 8}, {64, 18}};
  for (const auto& [number, state] : cases) {
    Harness h;
    core::TrapAction action{};
    EXPECT_TRUE(h.Run([&] { action = core::ErrorTrap(h.app, number); })) << number;
    EXPECT_EQ(action, core::TrapAction::Continue) << number;
    EXPECT_EQ(h.app.errorState, state) << number;
    EXPECT_EQ(Bells(h), 1) << number;
    EXPECT_EQ(h.screen.CursorRow(), 20) << number;
    EXPECT_EQ(h.screen.CursorCol(), 1) << number;
    EXPECT_EQ(h.RowText(25), std::string(80, ' ')) << number;
  }
}

TEST(Trapped, MissingFileLeavesStateSevenAndOnlyTheBell) {
  Harness h;
  std::string bytes = "unchanged";
  bool ok = true;
  EXPECT_TRUE(
      h.Run([&] { ok = core::Trapped(h.app, [&] { return h.app.files.ReadFile("NOFILE.MOR", bytes); }); }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(h.app.errorState, 7);
  EXPECT_EQ(bytes, "unchanged");
  EXPECT_EQ(Bells(h), 1);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
}

TEST(Trapped, RemovingAMissingFileLeavesStateSeven) {
  Harness h;
  bool ok = true;
  EXPECT_TRUE(
      h.Run([&] { ok = core::Trapped(h.app, [&] { return h.app.files.RemoveFile("NOFILE.MOR"); }); }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(h.app.errorState, 7);
}

TEST(Trapped, DirectoryAndDiskFaultsRetryOnRAndGiveUpOtherwise) {
  struct Case {
    int number;
    std::string message;
    std::string answer;
    bool succeeded;
    int calls;
    int state;
  };
  const Case cases[] = {
      {75, " You tried to read a directory ", "r", true, 2, 0},
      {75, " You tried to read a directory ", "R", true, 2, 0},
      {75, " You tried to read a directory ", "\x1b", false, 1, 10},
      {57, " Disk I/O error, possibly bad disk media ", "R", true, 2, 0},
      {57, " Disk I/O error, possibly bad disk media ", "\r", false, 1, 10},
  };
  for (const auto& c : cases) {
    Harness h;
    int calls = 0;
    bool ok = false;
    // The failure persists once; a retry then finds the operation working.
    auto operation = [&] { return ++calls == 1 ? c.number : 0; };
    // No key: the run stops while the message waits.
    EXPECT_FALSE(h.Run([&] { ok = core::Trapped(h.app, operation); }));
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.message.size())), c.message) << c.number;

    Harness run;
    calls = 0;
    run.Type("x").Type(c.answer);
    EXPECT_TRUE(run.Run([&] { ok = core::Trapped(run.app, operation); })) << c.number << c.answer;
    EXPECT_EQ(ok, c.succeeded) << c.number << c.answer;
    EXPECT_EQ(calls, c.calls) << c.number << c.answer;
    EXPECT_EQ(run.app.errorState, c.state) << c.number << c.answer;
  }
}

TEST(ErrorTrap, IllegalFunctionCallShowsItsMessageThenEnds) {
  Harness h;
  h.Type("x");
  EXPECT_THROW(h.Run([&] { core::ErrorTrap(h.app, 5); }), core::ProgramExit);
  EXPECT_EQ(h.Text(25, 10, 34), " Illegal Function Call, p");
  EXPECT_EQ(h.keyboard.Pending(), 0u);
}

TEST(ErrorTrap, UnexpectedFailuresAskEnterToContinueOtherKeyEnds) {
  for (int number : {62, 9, 61, 7}) {
    const std::string prompt =
        " Error " + std::to_string(number) + " : <ENTER> to continue, any other key to abort. ";
    Harness h;
    h.Press(platform::keys::kEnter);
    core::TrapAction action{};
    EXPECT_TRUE(h.Run([&] { action = core::ErrorTrap(h.app, number); })) << number;
    EXPECT_EQ(action, core::TrapAction::Continue) << number;
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(prompt.size())), prompt) << number;
    EXPECT_EQ(h.app.errorState, 0) << number;

    Harness abort;
    abort.Press(platform::keys::kEsc);
    EXPECT_THROW(abort.Run([&] { core::ErrorTrap(abort.app, number); }), core::ProgramExit) << number;
  }
}

}  // namespace
