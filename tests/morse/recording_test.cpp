/*
 * Tests how judged character outcomes become a stored practice session and how they are recorded
 * through the harness's progress store. A failure to save, or a note from a kept save, is shown on
 * row 25 and waits for a key. The app's progressFailureTold flag stops a repeated failure from
 * being shown again, and it is cleared once a session is kept.
 */
#include "morse/recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;

// Builds one outcome, leaving repeats at the type's default.
morse::CharacterOutcome Outcome(char symbol, std::string typed, bool firstTry,
                                std::optional<double> seconds) {
  morse::CharacterOutcome outcome;
  outcome.symbol = symbol;
  outcome.typed = std::move(typed);
  outcome.firstTry = firstTry;
  outcome.responseSeconds = seconds;
  return outcome;
}

// The clock's month-day-year date is stored year first, together with the time of day. Word spaces
// are dropped, but each kept symbol keeps its index among all outcomes, here 0, 2, 3 and 4.
TEST(SessionOf, KeepsEveryPositionButWordSpacesWithTheClocksTimeAndTheSpeed) {
  Harness h;
  h.clock.SetDate("03-07-2027");
  h.clock.SetTimeOfDay(9 * 3600 + 5 * 60 + 30);
  h.app.settings.wpm = 18;
  const std::vector<morse::CharacterOutcome> outcomes{
      Outcome('A', "A", true, 0.4124),         // rounded to whole ms
      Outcome(' ', " ", true, 0.2),            // a word space is no symbol
      Outcome('+', "U", false, 1.0005),        // half a ms rounds up
      Outcome('R', "R", false, std::nullopt),  // right after a repeat; no time
      Outcome('E', "", false, -0.001),         // a key already waiting is no negative time
  };
  const core::PracticeSession session = morse::SessionOf(h.app, "random-groups", outcomes, "ANN");
  EXPECT_EQ(session.started, "2027-03-07 09:05:30");
  EXPECT_EQ(session.mode, "random-groups");
  EXPECT_EQ(session.wpm, 18);
  EXPECT_EQ(session.candidate, "ANN");
  ASSERT_EQ(session.symbols.size(), 4u);
  const std::vector<int> positions{0, 2, 3, 4};
  // Seconds become whole milliseconds: 0.4124 gives 412, 1.0005 gives 1001, a missing time stays
  // missing, and a negative time becomes 0.
  const std::vector<std::optional<int>> responses{412, 1001, std::nullopt, 0};
  for (std::size_t i = 0; i < session.symbols.size(); ++i) {
    const core::JudgedSymbol& symbol = session.symbols[i];
    const morse::CharacterOutcome& from = outcomes[static_cast<std::size_t>(positions[i])];
    EXPECT_EQ(symbol.position, positions[i]) << i;
    EXPECT_EQ(symbol.sent, from.symbol) << i;
    EXPECT_EQ(symbol.answer, from.typed) << i;
    EXPECT_EQ(symbol.rightFirst, from.firstTry) << i;
    EXPECT_EQ(symbol.responseMs, responses[i]) << i;
  }
}

TEST(RecordOutcomes, NothingJudgedRecordsNothing) {
  Harness h;
  morse::RecordOutcomes(h.app, "random-groups", {});
  // Neither an empty list nor one holding only a word space saves a session.
  morse::RecordOutcomes(h.app, "random-groups", {Outcome(' ', " ", true, 0.1)});
  EXPECT_TRUE(h.progress.sessions.empty());
}

TEST(RecordOutcomes, AFailureIsToldOnceUntilASessionIsKeptAgain) {
  Harness h;
  const std::string told = " Progress not saved: disk full. Press <ANY KEY> to continue . . . ";
  const std::vector<morse::CharacterOutcome> outcomes{Outcome('A', "A", true, 0.5)};
  h.progress.failure = "Progress not saved: disk full";

  // The first failure shows its message with a key prompt from column 10 and consumes this "x".
  h.Press("x");
  ASSERT_TRUE(h.Run([&] { morse::RecordOutcomes(h.app, "random-groups", outcomes); }));
  EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(told.size())), told) << h.Dump();
  EXPECT_TRUE(h.app.progressFailureTold);

  // Told already: the next failure asks for no key and leaves the row alone.
  h.screen.Cls();
  ASSERT_TRUE(h.Run([&] { morse::RecordOutcomes(h.app, "random-groups", outcomes); }));
  EXPECT_EQ(h.RowText(25).find("Progress"), std::string::npos);

  // Kept again: a later failure is told again.
  h.progress.failure.clear();
  // This save succeeds, which clears the told flag, so the next failure waits for a key again and
  // needs a second "x".
  ASSERT_TRUE(h.Run([&] { morse::RecordOutcomes(h.app, "random-groups", outcomes); }));
  EXPECT_EQ(h.progress.sessions.size(), 1u);
  EXPECT_FALSE(h.app.progressFailureTold);
  h.progress.failure = "Progress not saved: disk full";
  h.Press("x");
  ASSERT_TRUE(h.Run([&] { morse::RecordOutcomes(h.app, "random-groups", outcomes); }));
  EXPECT_NE(h.RowText(25).find("Progress not saved: disk full."), std::string::npos) << h.Dump();
}

TEST(RecordOutcomes, ANoteOnASessionKeptIsShown) {
  Harness h;
  h.progress.note = "Waited for another trainer's save";
  h.Press("x");
  // A note on a kept session is shown with a full stop added and waits for the queued key.
  ASSERT_TRUE(h.Run([&] { morse::RecordOutcomes(h.app, "test", {Outcome('A', "A", true, std::nullopt)}); }));
  EXPECT_EQ(h.progress.sessions.size(), 1u);
  EXPECT_NE(h.RowText(25).find("Waited for another trainer's save."), std::string::npos) << h.Dump();
}

}  // namespace
