/*
 * Runs the callsign ladder on the test harness and checks what it shows, what is heard, the best
 * scores it keeps and the sessions it records. Each test queues its key presses first, opens a
 * progress store on the harness's folder, and only then runs the ladder with a fixed seed. CallsOf
 * plays the same seed through a learning::Ladder of its own to learn which calls will be sent, so
 * a script can answer right, wrong or by replay on purpose. CallSpeeds reads back, from the
 * recorded sound events, the speed each call was sent at.
 */
#include "learn/callsign_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "learning/ladder.h"
#include "platform/air_effect.h"
#include "platform/keyboard.h"
#include "progress/store.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;

// Each test that scripts answers from CallsOf(rule, kSeed) relies on the ladder under test getting
// this same seed, so that both draw the same calls.
constexpr std::uint64_t kSeed = 24;
// The replay key named <F6> on the prompt line; a test presses it while a call is waiting for its
// copy.
constexpr platform::Key kF6 = platform::Key::Extended('@');

// The calls a seed draws, whatever the student copies.
std::vector<std::string> CallsOf(const learning::LadderRule& rule, std::uint64_t seed) {
  // Each probe is a ladder of its own, so drawing the list never touches the harness or a store.
  learning::Ladder probe(rule, seed);
  std::vector<std::string> calls;
  while (!probe.Finished()) {
    calls.emplace_back(probe.Call());
    // Copying every call right lets the probe reach its end with one entry for each call of the
    // rule.
    probe.Answer(probe.Call());
  }
  return calls;
}

// A PARIS dit (1200 / wpm ms) in clock ticks.
double DitAt(double wpm) { return 1.2 / wpm * platform::kTicksPerSecond; }

// Relative tolerance: for b = 1000 any a within 0.1 of it is near. For b of zero or less nothing
// is near, so a tone in CallSpeeds with no speed known yet fails its check.
bool Near(double a, double b) { return std::abs(a - b) < 1e-4 * b; }

// The speed of each call as heard: every call opens with a word gap of 7
// dits at its speed, and its tones are dits and dahs of that speed.
std::vector<double> CallSpeeds(const std::vector<testing_support::SoundEvent>& events,
                               const std::vector<double>& candidates) {
  std::vector<double> speeds;
  for (const auto& event : events) {
    const double ticks = event.ticks.Count();
    if (event.kind == testing_support::SoundEvent::kPause) {
      for (const double wpm : candidates) {
        // Only a pause that is seven dits at a candidate speed opens a call. At 20 and 22 wpm the
        // two word gaps differ by 10 %, far beyond Near's 0.01 %, so at most one candidate
        // matches. A replayed call opens with a word gap again and so is counted again.
        if (Near(ticks, 7 * DitAt(wpm))) speeds.push_back(wpm);
      }
    } else if (event.kind == testing_support::SoundEvent::kTone) {
      // Each tone is checked against the speed of the call it falls in, the last word gap heard;
      // as one or three dits it must be a dit or a dah.
      const double dit = speeds.empty() ? 0 : DitAt(speeds.back());
      EXPECT_TRUE(Near(ticks, dit) || Near(ticks, 3 * dit)) << ticks << " ticks at " << speeds.size();
    }
  }
  return speeds;
}

// Script: the first call is copied right at 20 wpm (100 cpm), which raises the next call to 22
// wpm; the second is copied wrong, which drops the third back to 20 wpm; the third is replayed
// once and then copied right.
TEST(CallsignLadder, RightWrongAndReplayedCallsMoveTheSpeedAndScoreAsTheLadderSays) {
  const learning::LadderRule rule{.calls = 3};
  const std::vector<std::string> calls = CallsOf(rule, kSeed);
  ASSERT_EQ(calls.size(), 3U);
  // For a call such as W1AW this gives WAW: the character at index 1 is left out, so the copy is
  // one character short.
  const std::string dropped = calls[1].substr(0, 1) + calls[1].substr(2);  // its second character left out

  Harness h;
  h.Press(" ");                                     // start
  h.Press(calls[0]).Press(platform::keys::kEnter);  // right at 100 cpm
  h.Press(dropped).Press(platform::keys::kEnter);   // wrong at 110 cpm
  // Only the first press is granted: CallSpeeds below hears the third call twice, not three times.
  h.Press(kF6).Press(kF6);                          // the second replay is refused
  h.Press(calls[2]).Press(platform::keys::kEnter);  // right after a replay at 100 cpm
  progress::Store store(h.Dir());
  h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed, rule); });

  // The replayed third call is scored with the replay flag set; the wrong second call adds
  // nothing.
  const int score = learning::CallPoints(100, calls[0], false) + learning::CallPoints(100, calls[2], true);
  // Top speed stays at 20 wpm: the only call sent at 22 wpm was missed.
  EXPECT_NE(h.RowText(7).find("Score: " + std::to_string(score) + "   Top speed: 20 wpm (100 cpm, PARIS)"),
            std::string::npos)
      << h.Dump();
  EXPECT_NE(h.RowText(6).find("Ladder done: 2 of 3 calls right."), std::string::npos) << h.Dump();

  // The speeds the calls were sent at: 20, 22 and 20 wpm, the third twice.
  EXPECT_EQ(CallSpeeds(h.sound.HeardEvents(), {20, 22}), (std::vector<double>{20, 22, 20, 20}));

  // Every call's symbols, under "callsign" at the speed it was sent.
  const auto& sessions = h.progress.sessions;
  // One session for each call judged; the replay does not add a session.
  ASSERT_EQ(sessions.size(), 3U);
  EXPECT_EQ(sessions[0].mode, "callsign");
  EXPECT_EQ(sessions[0].wpm, 20);
  EXPECT_EQ(sessions[1].wpm, 22);
  EXPECT_EQ(sessions[2].wpm, 20);
  for (const auto& symbol : sessions[0].symbols) EXPECT_TRUE(symbol.rightFirst) << symbol.sent;
  // The dropped character is missed alone; the alignment keeps the rest right.
  ASSERT_EQ(sessions[1].symbols.size(), calls[1].size());
  for (std::size_t i = 0; i < calls[1].size(); ++i) {
    const auto& symbol = sessions[1].symbols[i];
    EXPECT_EQ(symbol.sent, calls[1][i]);
    // Only the left-out character at index 1 counts as missed; the characters after it are matched
    // to the shorter copy by alignment, not by position.
    EXPECT_EQ(symbol.rightFirst, i != 1) << i;
    // The missed character has no answer at all, not a wrong one.
    EXPECT_EQ(symbol.answer.empty(), i == 1) << i;
  }
  // A replayed call is copied right, but not at the first try.
  ASSERT_EQ(sessions[2].symbols.size(), calls[2].size());
  // Every symbol of the replayed call has the right answer, yet none counts as right at the first
  // try.
  for (const auto& symbol : sessions[2].symbols) {
    EXPECT_EQ(symbol.answer, std::string(1, symbol.sent));
    EXPECT_FALSE(symbol.rightFirst);
  }
}

// After one call right and a second call half typed, the keys run out and the ladder is left
// waiting, so the screen is read in mid-run.
TEST(CallsignLadder, WhileRunningTheScreenShowsTheCallTheSpeedTheScoreAndEachCallJudged) {
  const learning::LadderRule rule{.calls = 5};
  const std::vector<std::string> calls = CallsOf(rule, kSeed);
  Harness h;
  // Backspace takes back the "y", leaving "x1" as the copy in progress.
  h.Press(" ").Press(calls[0]).Press(platform::keys::kEnter).Press("x1y").Press(platform::keys::kBackspace);
  progress::Store store(h.Dir());
  h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed, rule); });  // stops waiting for a key
  const int points = learning::CallPoints(100, calls[0], false);
  // The first 66 columns of the status row: the score is printed left in a field six wide, padded
  // by 6 minus its digit count.
  EXPECT_EQ(h.RowText(6).substr(0, 66),
            "  Call 2 of 5     Speed: 22 wpm (110 cpm, PARIS)     Score: " + std::to_string(points) +
                std::string(6 - std::to_string(points).size(), ' '))
      << h.Dump();
  // Three cells of the copy field: the copy in upper case, then a blank where the "y" was.
  EXPECT_EQ(h.Text(9, 31, 33), "X1 ");  // typed in upper case, one character taken back
  const std::string log = h.RowText(14);
  // A log row: the call's number, then the call padded to 12 columns, the copy padded to 14, then
  // the speed it was sent at.
  EXPECT_EQ(log.substr(0, 44), "    1   " + calls[0] + std::string(12 - calls[0].size(), ' ') + calls[0] +
                                   std::string(14 - calls[0].size(), ' ') + "20 wpm    ")
      << h.Dump();
  EXPECT_NE(log.find("right             +" + std::to_string(points)), std::string::npos) << h.Dump();
  // Row 25 is the prompt line.
  EXPECT_NE(h.RowText(25).find("<F6> plays it again for half points, <ESC> stops"), std::string::npos);
}

// Two whole ladders run in one harness folder: seed 7 with only its first call right, then seed 8
// with both calls right, so the second score is the higher.
TEST(CallsignLadder, BestScoresAreKeptAcrossReopeningAndTheNewOneIsMarked) {
  const learning::LadderRule rule{.calls = 2};
  Harness h;
  const auto runLadder = [&](std::uint64_t seed, int right) {
    const std::vector<std::string> calls = CallsOf(rule, seed);
    h.Press(" ");
    for (int i = 0; i < 2; ++i)
      h.Press(i < right ? calls[static_cast<std::size_t>(i)] : "Q").Press(platform::keys::kEnter);
    progress::Store store(h.Dir());  // a fresh store each time: what was kept is read from the file
    h.Run([&] { learn::RunCallsignLadder(h.app, store, seed, rule); });
    // Both calls right means the second was sent at 110 cpm, after the first right call raised the
    // speed.
    return learning::CallPoints(100, calls[0], false) +
           (right > 1 ? learning::CallPoints(110, calls[1], false) : 0);
  };
  const int low = runLadder(7, 1);
  const int high = runLadder(8, 2);
  ASSERT_GT(high, low);

  // The kept scores as a table: the higher score takes place 1 though it was run second.
  EXPECT_NE(h.RowText(11).find("Place   Score"), std::string::npos) << h.Dump();
  EXPECT_NE(
      h.RowText(12).find("1   " + std::string(6 - std::to_string(high).size(), ' ') + std::to_string(high)),
      std::string::npos)
      << h.Dump();
  EXPECT_NE(
      h.RowText(13).find("2   " + std::string(6 - std::to_string(low).size(), ' ') + std::to_string(low)),
      std::string::npos)
      << h.Dump();
  // Character 175 in column 3 marks the row of the run that has just ended; the older row holds a
  // blank there.
  EXPECT_EQ(h.CellAt(12, 3).ch, 175);  // the run just finished
  EXPECT_EQ(h.CellAt(13, 3).ch, ' ');
}

TEST(CallsignLadder, ALadderStoppedEarlyRecordsWhatWasCopiedButKeepsNoScore) {
  const learning::LadderRule rule{.calls = 5};
  const std::vector<std::string> calls = CallsOf(rule, kSeed);
  Harness h;
  h.Press(" ").Press(calls[0]).Press(platform::keys::kEnter).Press("G4").Press(platform::keys::kEsc);
  progress::Store store(h.Dir());
  h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed, rule); });
  // Escape in the second call ends the ladder with the first call counted.
  EXPECT_NE(h.RowText(6).find("Ladder stopped after 1 of 5 calls"), std::string::npos) << h.Dump();
  // A stopped ladder adds nothing to the table of best scores.
  EXPECT_NE(h.RowText(12).find("No whole ladder run yet."), std::string::npos) << h.Dump();
  EXPECT_EQ(h.progress.sessions.size(), 1U);  // the call left half typed is not judged
}

TEST(CallsignLadder, EscapeWhileACallPlaysStopsItAtOnce) {
  const learning::LadderRule rule{.calls = 5};
  Harness h;
  h.Press(" ").Press(platform::keys::kEsc);
  progress::Store store(h.Dir());
  h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed, rule); });
  // The sound is stopped exactly once, while the first call is still playing.
  EXPECT_EQ(h.sound.stops.size(), 1U);
  EXPECT_NE(h.RowText(6).find("Ladder stopped after 0 of 5 calls"), std::string::npos) << h.Dump();
  // No call was judged, so no session is recorded.
  EXPECT_TRUE(h.progress.sessions.empty());
}

TEST(CallsignLadder, EscapeAtTheStartSendsNothing) {
  Harness h;
  h.Press(platform::keys::kEsc);
  progress::Store store(h.Dir());
  // Run returns true here, since the ladder ends and does not wait for a key that never comes.
  EXPECT_TRUE(h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed); }));
  EXPECT_TRUE(h.sound.events.empty());
  // With nothing sent the store file is never created.
  EXPECT_FALSE(h.FileExists("progress.sqlite"));
}

// Band conditions, when asked for, play from the first call to the end of
// the last and not over the introduction or the scores.
TEST(CallsignLadder, BandConditionsPlayUnderTheCallsOnly) {
  using testing_support::SoundEvent;
  // An effect that changes no sound, and whose Faded() is true at once, so nothing is ever held up
  // for its fade.
  class QuietAir : public platform::AirEffect {
   public:
    void Process(std::span<float> /*block*/) override {}
    void FadeOut() override {}
    bool Faded() const override { return true; }
  };
  const learning::LadderRule rule{.calls = 2};
  const std::vector<std::string> calls = CallsOf(rule, kSeed);
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "conditions on" : "conditions off");
    Harness h;
    h.Press(" ").Press(calls[0]).Press(platform::keys::kEnter).Press(calls[1]).Press(platform::keys::kEnter);
    progress::Store store(h.Dir());
    int made = 0;
    // Left empty when conditions are off: the ladder then gets no factory to call.
    std::function<std::unique_ptr<platform::AirEffect>()> air;
    if (asked) {
      air = [&] {
        ++made;
        return std::make_unique<QuietAir>();
      };
    }
    h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed, rule, air); });
    // The factory is called once for the whole ladder, not once for each call.
    EXPECT_EQ(made, asked ? 1 : 0);
    std::vector<SoundEvent::Kind> kinds;
    for (const SoundEvent& event : h.sound.events) {
      // Tones are dropped, leaving the air's start and end and the pauses, to see where the air
      // begins and ends.
      if (event.kind != SoundEvent::kTone) kinds.push_back(event.kind);
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front() == SoundEvent::kAirOn, asked);
    EXPECT_EQ(kinds.back() == SoundEvent::kAirOff, asked) << "the bed ends after the last call";
    // After the run the harness's sound holds no air effect.
    EXPECT_EQ(h.sound.air, nullptr);
    EXPECT_NE(h.RowText(6).find("Ladder"), std::string::npos) << h.Dump();
  }
}

// The settings' keying reaches the calls' sound; the score is the same.
TEST(CallsignLadder, KeyingChangesWhatIsHeardNotTheScore) {
  const learning::LadderRule rule{.calls = 2};
  const std::vector<std::string> calls = CallsOf(rule, kSeed);
  struct Heard {
    std::vector<double> tones;
    std::vector<double> rises;
    std::string scoreRow;
  };
  const auto run = [&](const learn::DrillKeying& keying) {
    Harness h;
    h.Press(" ").Press(calls[0]).Press(platform::keys::kEnter).Press(calls[1]).Press(platform::keys::kEnter);
    progress::Store store(h.Dir());
    h.Run([&] { learn::RunCallsignLadder(h.app, store, kSeed, rule, {}, keying); });
    Heard heard{{}, h.sound.rises, h.RowText(7)};
    for (const auto& event : h.sound.events) {
      if (event.kind == testing_support::SoundEvent::kTone) heard.tones.push_back(event.ticks.Count());
    }
    return heard;
  };
  const Heard book = run({});
  // A 4 ms rise with a hand fist of 0.1 jitter and weight 4, against the book keying with every
  // setting at zero.
  const Heard keyed = run({4, {0.1, 4}});
  EXPECT_TRUE(book.rises.empty());
  // The rise is asked for in seconds, 4 ms as 0.004, and set back to 0 when the ladder ends.
  EXPECT_EQ(keyed.rises, (std::vector<double>{0.004, 0}));
  // The same number of tones, so the same elements are sent, only at other lengths.
  EXPECT_EQ(keyed.tones.size(), book.tones.size());
  EXPECT_NE(keyed.tones, book.tones);
  // Both runs score the same two right calls, at 100 and then 110 cpm.
  const int score = learning::CallPoints(100, calls[0], false) + learning::CallPoints(110, calls[1], false);
  EXPECT_NE(book.scoreRow.find("Score: " + std::to_string(score)), std::string::npos) << book.scoreRow;
  EXPECT_EQ(keyed.scoreRow, book.scoreRow);
}

}  // namespace
