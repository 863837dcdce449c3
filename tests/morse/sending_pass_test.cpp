/*
 * Tests for morse::SendMorse in each send mode, run inside a Harness that supplies a fake clock,
 * key presses scheduled at fake-clock times and a recorded log of sound requests and stops. Each
 * test schedules keys, runs one pass through RunPass, and then checks the returned PassReport, the
 * screen text through Text and RowText, and the tones counted by frequency. Harness::Run reports
 * whether the pass returned by itself, so a pass left waiting for an answer gives false. The tones
 * tell the modes apart: 550 is the sent character, 200 the error buzz, and 400 and 7000 sound for
 * a space.
 */
#include "morse/sending_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/screen_layout.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using morse::SendMode;
using platform::keys::kBackspace;
using platform::keys::kEsc;
using testing_support::Harness;
using testing_support::SoundEvent;

// Counts every tone request in the log, including ones a later stop dropped. The held-Escape test
// compares this with TonesAt to show that the listening pass had queued characters ahead of the
// one being heard.
int TonesQueuedAt(const Harness& h, double frequency) {
  return static_cast<int>(std::count_if(
      h.sound.events.begin(), h.sound.events.end(),
      [&](const SoundEvent& e) { return e.kind == SoundEvent::kTone && e.frequency == frequency; }));
}

// Tones heard: queued ones a stop dropped before they began do not count.
int TonesAt(const Harness& h, double frequency) {
  // The heard events are copied into a local vector once, so the count runs over one fixed list.
  const std::vector<SoundEvent> heard = h.sound.HeardEvents();
  return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const SoundEvent& e) {
    return e.kind == SoundEvent::kTone && e.frequency == frequency;
  }));
}

// Builds the full 80-character row that RowText returns: nine spaces, then the text, then blanks.
// Text longer than 71 characters is cut off at column 80.
std::string Padded(std::string_view text) {
  std::string row(9, ' ');
  row += text;
  row.resize(80, ' ');
  return row;
}

// Answers typed one by one after the pass has started, each long after the
// character before it has sounded (waiting keys are discarded at the start).
void Answer(Harness& h, std::string_view keys) {
  // Keys go in at 100, 200, 300 … fake seconds. Each gap is far longer than any character here (a
  // T takes 0.094 s), so each key arrives after its character has sounded and while the pass is
  // waiting. For example, "E\x1b" gives E at 100 and Escape at 200.
  double due = 100;
  for (const char c : keys) {
    h.PressAt(due, std::string(1, c));
    due += 100;
  }
}

// One pass at the settings' speed and display; true when it returned by itself.
bool RunPass(Harness& h, const std::string& text, const morse::PassOptions& options,
             morse::PassReport& report) {
  // The report is assigned only if SendMorse returns. When Run gives false, the report keeps
  // whatever the caller passed in.
  return h.Run([&] { report = morse::SendMorse(h.app, text, options); });
}

// Takes the pass options from the app's settings for the given mode.
bool RunPass(Harness& h, const std::string& text, SendMode mode, morse::PassReport& report) {
  return RunPass(h, text, morse::PassOptionsFor(h.app, mode), report);
}

bool RunPass(Harness& h, const std::string& text, SendMode mode) {
  morse::PassReport report;
  return RunPass(h, text, mode, report);
}

// Marks the pass as listening to a file. The held-Escape tests and the abort hint depend on this
// flag.
morse::PassOptions ListeningToAFile(const Harness& h, SendMode mode) {
  morse::PassOptions options = morse::PassOptionsFor(h.app, mode);
  options.listeningToFile = true;
  return options;
}

TEST(CheckedPass, CountsAnswersAndResendsUntilRight) {
  struct Case {
    const char* name;
    std::string keys;
    int correct;
    int wrong;
    int repeats;
    int sounded;  // times the E was sent
    int buzzes;
  };
  // Each case gives the keys typed, then the expected correct, wrong and repeat counts, E tones
  // and buzzes. In "TTE", two wrong answers each bring a buzz and a resend, so E sounds 3 times.
  // In "\bE", Backspace asks for a repeat without a buzz, so E sounds twice. The lowercase "e"
  // still counts as right.
  const Case cases[] = {
      {"right at once", "e", 1, 0, 0, 1, 0},
      {"wrong twice then right", "TTE", 1, 2, 0, 3, 2},
      {"repeat asked", "\bE", 1, 0, 1, 2, 0},
      {"invalid symbol taken as wrong", "&NE", 1, 1, 0, 2, 1},
  };
  for (const Case& c : cases) {
    Harness h;
    Answer(h, c.keys);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, "e", SendMode::kChecked, report)) << c.name;
    EXPECT_EQ(report.counts.correct, c.correct) << c.name;
    EXPECT_EQ(report.counts.wrong, c.wrong) << c.name;
    EXPECT_EQ(report.counts.repeats, c.repeats) << c.name;
    EXPECT_EQ(TonesAt(h, 550), c.sounded) << c.name;
    EXPECT_EQ(TonesAt(h, 200), c.buzzes) << c.name;
    // Whatever the answers, the copy shows only the sent character followed by a space.
    EXPECT_EQ(h.Text(9, 10, 11), "E ") << c.name;
  }
}

TEST(CheckedPass, TheBuzzLastsFourDahs) {
  Harness h;
  Answer(h, "TE");
  ASSERT_TRUE(RunPass(h, "E", SendMode::kChecked));
  const auto buzz = std::find_if(h.sound.events.begin(), h.sound.events.end(),
                                 [](const SoundEvent& e) { return e.frequency == 200; });
  ASSERT_NE(buzz, h.sound.events.end());
  // Four dahs of three dits each make 12 dits.
  EXPECT_DOUBLE_EQ(buzz->ticks.Count(), 12.0 * morse::TimingFor(h.app.settings).dit.Count());
}

TEST(CheckedPass, ShowsTheScoreAtTheEnd) {
  Harness h;
  Answer(h, "TE\bT");
  ASSERT_TRUE(RunPass(h, "ET", SendMode::kChecked));
  // Trace: E is sent, T is wrong so E is sent again, E is right, T is sent, Backspace sends T
  // again, T is right. That is 4 sends and 2 correct answers, so the score is 2/4 = 50 %.
  EXPECT_EQ(h.RowText(21), Padded("Out of 4 symbols sent, 2 were correct first time, 1 were wrong."));
  EXPECT_EQ(h.RowText(22), Padded("Score = 50 % correct, with 1 requests for repeats."));
  EXPECT_EQ(h.Text(9, 10, 12), "ET ");
}

TEST(CheckedPass, EscapeAsTheAnswerScoresAndStops) {
  Harness h;
  Answer(h, "E\x1b");
  ASSERT_TRUE(RunPass(h, "EEE", SendMode::kChecked));
  // Escape answers the second E, so E has sounded twice. The third E never sounds, and the stopped
  // character is left out of the score.
  EXPECT_EQ(TonesAt(h, 550), 2);
  EXPECT_EQ(h.RowText(21), Padded("Out of 1 symbols sent, 1 were correct first time, 0 were wrong."));
}

TEST(CheckedPass, AKeyTypedWhileTheCharacterSoundsIsNotTheAnswer) {
  Harness h;
  // T sounds for 3 dits (0.094 s); the key during the tone is collected.
  h.PressAt(0.01, "t").PressAt(1.0, "t");
  morse::PassReport report;
  ASSERT_TRUE(RunPass(h, "T", SendMode::kChecked, report));
  EXPECT_EQ(report.copy, "T");
  EXPECT_EQ(report.counts.correct, 1);
  EXPECT_EQ(TonesAt(h, 550), 1);
}

TEST(CheckedPass, OneKeyDuringTheFinalSilencesIsConsumed) {
  Harness h;
  // E: tone to 0.031 s, silences to 0.094 s; the first key comes in the silences.
  h.PressAt(0.05, "X").PressAt(1.0, "E");
  morse::PassReport report;
  ASSERT_TRUE(RunPass(h, "E", SendMode::kChecked, report));
  EXPECT_EQ(report.copy, "");
  EXPECT_EQ(report.counts.wrong, 0);
  EXPECT_EQ(report.counts.correct, 1);
}

TEST(CheckedPass, KeysWaitingBeforeThePassAreDiscarded) {
  Harness h;
  // Type queues keys before the pass begins. The pass discards them, so only the E at 1.0 s
  // counts.
  h.Type("XYZ").PressAt(1.0, "E");
  morse::PassReport report;
  ASSERT_TRUE(RunPass(h, "E", SendMode::kChecked, report));
  EXPECT_EQ(report.copy, "");
  EXPECT_EQ(report.counts.wrong, 0);
  EXPECT_EQ(report.counts.correct, 1);
}

TEST(CheckedPass, ASpaceShowsTheNoticeAndTheSpaceBarErasesIt) {
  Harness h;
  Answer(h, "A");
  // A is answered and the space sounds one 400 tone and one 7000 tone. No key is left to answer
  // the space, so Run gives false.
  EXPECT_FALSE(RunPass(h, "A B", SendMode::kChecked));  // waiting for the answer to the space
  EXPECT_EQ(h.Text(21, 10, 41), " BLANK SPACE = PRESS <SPACEBAR> ");
  EXPECT_EQ(TonesAt(h, 400), 1);
  EXPECT_EQ(TonesAt(h, 7000), 1);

  Harness h2;
  Answer(h2, "A B");
  morse::PassReport report;
  ASSERT_TRUE(RunPass(h2, "A B", SendMode::kChecked, report));
  // A, the space and B each count as correct answers.
  EXPECT_EQ(report.counts.correct, 3);
  EXPECT_EQ(h2.Text(9, 10, 13), "A B ");
}

TEST(CheckedPass, SpaceBarAnswerErasesTheNoticeBeforeTheNextCharacter) {
  Harness h;
  Answer(h, "A ");
  EXPECT_FALSE(RunPass(h, "A B", SendMode::kChecked));  // waiting for the answer to B
  // The space bar answers the space and row 21 is blanked again before B is sent.
  EXPECT_EQ(h.RowText(21), std::string(80, ' '));
}

TEST(CheckedPass, ABracketTakesAProsignAsALine) {
  Harness h;
  // The bracket starts a line entry: the letters "ar" and Enter answer the prosign '+'. The copy
  // shows it as "[AR]" and the row-15 prompt is cleared.
  Answer(h, "[ar\r");
  morse::PassReport report;
  ASSERT_TRUE(RunPass(h, "+", SendMode::kChecked, report));
  EXPECT_EQ(report.counts.correct, 1);
  EXPECT_EQ(h.Text(9, 10, 14), "[AR] ");
  EXPECT_EQ(h.RowText(15), std::string(80, ' '));
}

TEST(CheckedPass, ABracketShowsItsPromptOnRow15) {
  Harness h;
  Answer(h, "[");
  EXPECT_FALSE(RunPass(h, "+", SendMode::kChecked));
  EXPECT_EQ(h.Text(15, 10, 63), "Type letters, then <ENTER>: Closing bracket optional.[");
}

TEST(CheckedPass, TheCopyBreaksLinesAtWordsNearTheRightEdge) {
  // 56 letters bring the column to 66; the space after them breaks the line.
  const std::string text = std::string(56, 'E') + " TT";
  Harness h;
  Answer(h, text);
  ASSERT_TRUE(RunPass(h, text, SendMode::kChecked));
  EXPECT_EQ(h.Text(9, 10, 66), std::string(56, 'E') + " ");
  EXPECT_EQ(h.Text(10, 10, 12), "TT ");
}

TEST(ListenPass, ShowsEachCharacterAfterItSounds) {
  Harness h;
  // The listening pass shows the text in capitals, shows '+' as "[AR]" and never shows the space
  // notice.
  ASSERT_TRUE(RunPass(h, "cq +", SendMode::kListen));
  EXPECT_EQ(h.Text(9, 10, 17), "CQ [AR] ");
  EXPECT_EQ(h.RowText(21).find("BLANK"), std::string::npos);
}

TEST(CopyingPasses, HeldEscapeEndsThePassWithoutScore) {
  for (const SendMode mode : {SendMode::kChecked, SendMode::kListen}) {
    Harness h;
    // Both keys arrive after the first tone, while its silences run.
    h.PressAt(0.05, kEsc).PressAt(0.05, kEsc);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, "EEE", ListeningToAFile(h, mode), report)) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(TonesAt(h, 550), 1) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(h.RowText(21), std::string(80, ' ')) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(report.copy, "") << "mode " << static_cast<int>(mode);
    // The pass ends with a stop; in the listening pass the next characters
    // were already queued and the stop drops them unheard.
    ASSERT_EQ(h.sound.stops.size(), 1u) << "mode " << static_cast<int>(mode);
    if (mode == SendMode::kListen) {
      EXPECT_GT(TonesQueuedAt(h, 550), 1);
      EXPECT_GT(h.sound.stops[0], 0);
    }
    // The stop leaves nothing queued past the current fake time.
    EXPECT_LE(h.sound.QueuedUntil(), h.clock.Now()) << "mode " << static_cast<int>(mode);
  }
}

// In both test modes, Escape is copied as a typed character, all three E's sound and no stop is
// made.
TEST(TestPass, EscapeIsATypedKeyAndStopsNothing) {
  for (const SendMode mode : {SendMode::kTest, SendMode::kLongTest}) {
    Harness h;
    h.PressAt(0.05, kEsc).PressAt(0.05, kEsc);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, "EEE", mode, report));
    EXPECT_EQ(TonesAt(h, 550), 3) << "mode " << static_cast<int>(mode);
    EXPECT_TRUE(h.sound.stops.empty()) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(report.copy, "\x1b\x1b") << "mode " << static_cast<int>(mode);
  }
}

// What the screen showed each time the pass began to wait for the sound.
struct Snapshot {
  // The fields record the fake time, the copy on screen and how many sound requests are logged at
  // that moment.
  double now;
  std::string copy;    // row 9, columns 10 to 12
  std::size_t queued;  // requests queued so far
};

TEST(ListenPass, TheTextIsQueuedAheadAndEachCharacterShownWhenHeard) {
  Harness h;
  std::vector<Snapshot> seen;
  // The hook runs each time the pass blocks on the sound, and records what was on screen then.
  h.sound.SetBeforeWait([&] { seen.push_back({h.clock.Now(), h.Text(9, 10, 12), h.sound.events.size()}); });
  ASSERT_TRUE(RunPass(h, "ETE", SendMode::kListen));
  ASSERT_FALSE(seen.empty());
  // Before the first tone has been heard, the characters after it are queued.
  EXPECT_EQ(seen.front().now, 0);
  // At least five requests are queued at time 0, more than the first E alone makes, so the later
  // characters were queued ahead.
  EXPECT_GE(seen.front().queued, 3u + 2u);
  EXPECT_EQ(seen.front().copy, "   ");
  // Each character appears at the moment its trailing silences are heard:
  // E is four dits long and T six.
  const double dit = platform::ToAudioSeconds(morse::TimingFor(h.app.settings).dit).Count();
  // E is one dit of tone and three of silence, so it shows at 4 dits. T is three plus three, so
  // "ET" shows at 4 + 6 = 10 dits.
  const double shown[] = {4 * dit, 10 * dit};
  const std::string copies[] = {"E  ", "ET "};
  for (int i = 0; i < 2; ++i) {
    const auto first =
        std::find_if(seen.begin(), seen.end(), [&](const Snapshot& s) { return s.copy == copies[i]; });
    ASSERT_NE(first, seen.end()) << copies[i];
    EXPECT_NEAR(first->now, shown[i], 1e-9) << copies[i];
  }
  EXPECT_EQ(h.Text(9, 10, 12), "ETE");
  EXPECT_TRUE(h.sound.stops.empty());
}

TEST(ListenPass, ListeningToAFileShowsTheAbortHint) {
  Harness h;
  morse::PassReport report;
  ASSERT_TRUE(RunPass(h, "E", ListeningToAFile(h, SendMode::kListen), report));
  EXPECT_EQ(h.Text(22, 10, 68), "To abort, hold down <ESC> to end of next character . . .   ");
}

TEST(CopyingPasses, TheCopyStartsAgainAtRow9WhenRow20IsFull) {
  // Each row takes 65 characters (columns 10 to 74); rows 9 to 20 hold 780.
  const std::string text(781, 'E');
  for (const SendMode mode : {SendMode::kChecked, SendMode::kListen}) {
    Harness h;
    if (mode == SendMode::kChecked) Answer(h, text);
    ASSERT_TRUE(RunPass(h, text, mode)) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(h.Text(9, 9, 11), " E ") << "mode " << static_cast<int>(mode);
    for (int row = 10; row <= 23; ++row) {
      EXPECT_EQ(h.RowText(row).find('E'), std::string::npos)
          << "mode " << static_cast<int>(mode) << ", row " << row << "\n"
          << h.Dump();
    }
  }
}

TEST(SendMorse, SaysWhetherThePassWasStopped) {
  struct Case {
    const char* name;
    std::string text;
    SendMode mode;
    std::string answers;
    bool heldEscape;
    morse::PassResult result;
  };
  // Each case gives the text, the mode, the answers typed, whether Escape is held, and the
  // expected PassResult.
  const Case cases[] = {
      {"checked to the end", "EE", SendMode::kChecked, "EE", false, morse::PassResult::kFinished},
      {"Escape as the answer", "EEE", SendMode::kChecked, "E\x1b", false, morse::PassResult::kStopped},
      {"held Escape while checking", "EEE", SendMode::kChecked, "", true, morse::PassResult::kStopped},
      {"listened to the end", "EE", SendMode::kListen, "", false, morse::PassResult::kFinished},
      {"held Escape while listening", "EEE", SendMode::kListen, "", true, morse::PassResult::kStopped},
      {"sent only", "AB", SendMode::kSendOnly, "", false, morse::PassResult::kFinished},
      {"group check", "AB", SendMode::kGroupCheck, "", false, morse::PassResult::kFinished},
  };
  for (const Case& c : cases) {
    Harness h;
    Answer(h, c.answers);
    if (c.heldEscape) h.PressAt(0.05, kEsc).PressAt(0.05, kEsc);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, c.text, c.mode, report)) << c.name;
    EXPECT_EQ(report.ended, c.result) << c.name;
  }
}

// An outcome as a table row: the symbol, the first answer, right at the
// first try, repeats.
struct Outcome {
  char symbol;
  std::string typed;
  bool firstTry;
  int repeats;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{'" << o.symbol << "', \"" << o.typed << "\", " << o.firstTry << ", " << o.repeats << "}";
}

// Keeps the symbol, typed answer, firstTry and repeats, and leaves out the response time.
std::vector<Outcome> Outcomes(const morse::PassReport& report) {
  std::vector<Outcome> outcomes;
  for (const morse::CharacterOutcome& o : report.outcomes)
    outcomes.push_back({o.symbol, o.typed, o.firstTry, o.repeats});
  return outcomes;
}

TEST(CheckedPass, KeepsEachCharactersFirstAnswerAndItsRepeats) {
  struct Case {
    const char* name;
    std::string text;
    std::string keys;
    std::vector<Outcome> outcomes;
  };
  // The first answer is what is recorded: in "TIE", "T" stays even after a second wrong answer,
  // and repeats counts each resend. A Backspace alone clears firstTry but leaves typed at the
  // answer that followed.
  const Case cases[] = {
      {"right at once", "e", "E", {{'E', "E", true, 0}}},
      {"wrong then right", "E", "TE", {{'E', "T", false, 1}}},
      {"wrong twice: the first answer stays", "E", "TIE", {{'E', "T", false, 2}}},
      {"Backspace is no answer", "E", "\bE", {{'E', "E", false, 1}}},
      {"Backspace then wrong", "E", "\bTE", {{'E', "T", false, 2}}},
      {"invalid symbol taken as the error sign", "E", "&NE", {{'E', "!", false, 1}}},
      {"a prosign is one character", "+", "[ar\r", {{'+', "+", true, 0}}},
      {"a space", "A B", "A B", {{'A', "A", true, 0}, {' ', " ", true, 0}, {'B', "B", true, 0}}},
      {"Escape leaves the rest unrecorded", "EEE", "E\x1b", {{'E', "E", true, 0}}},
      {"a wrong answer before Escape too", "EE", "ET\x1b", {{'E', "E", true, 0}}},
  };
  for (const Case& c : cases) {
    Harness h;
    Answer(h, c.keys);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, c.text, SendMode::kChecked, report)) << c.name;
    EXPECT_EQ(Outcomes(report), c.outcomes) << c.name;
  }
}

TEST(CheckedPass, TheResponseTimeRunsFromTheLastElementsEndToTheFirstKeyOfTheAnswer) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<double, std::string>> keys;  // fake-clock seconds, keys
    double soundedFrom;                                // when the sounding the first answer followed began
    double answeredAt;                                 // that answer's first key
  };
  // soundedFrom is 1.0 in the repeat case because the Backspace at 1.0 s starts the resend then.
  const Case cases[] = {
      {"right", "E", {{1.5, "E"}}, 0, 1.5},
      {"wrong then right: the wrong one", "E", {{1.5, "T"}, {9.0, "E"}}, 0, 1.5},
      {"after a repeat: from the repeat's end", "E", {{1.0, "\b"}, {4.0, "E"}}, 1.0, 4.0},
      {"a prosign from its bracket", "+", {{2.0, "["}, {5.0, "AR\r"}}, 0, 2.0},
  };
  for (const Case& c : cases) {
    Harness h;
    for (const auto& [at, keys] : c.keys) h.PressAt(at, keys);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, c.text, SendMode::kChecked, report)) << c.name;
    ASSERT_EQ(report.outcomes.size(), 1u) << c.name;
    const std::optional<double> response = report.outcomes[0].responseSeconds;
    ASSERT_TRUE(response.has_value()) << c.name;
    const morse::PassTiming timing = morse::TimingFor(h.app.settings);
    // The character's length in dits times the dit, converted to audio seconds.
    const double sounding = platform::ToAudioSeconds(morse::TextDuration(h.app, c.text) * timing.dit).Count();
    // The silences after the last tone are heard before the answer is
    // waited for, but they are the student's time to answer.
    platform::Ticks trailing(0);
    for (const morse::Element& element : morse::CharacterElements(h.app.tables, c.text[0], timing)) {
      // Tracks the silence after the last tone: each tone resets it, and each silence after it
      // adds to it.
      trailing = element.IsTone() ? platform::Ticks(0) : trailing + element.ticks;
    }
    ASSERT_GT(trailing.Count(), 0) << c.name;
    // The end of the last tone: for E sent at 0, this is the full sounding time less its trailing
    // silences, which is one dit.
    const double lastElementEnd = c.soundedFrom + sounding - platform::ToAudioSeconds(trailing).Count();
    EXPECT_NEAR(*response, c.answeredAt - lastElementEnd, 1e-9) << c.name;
  }
}

TEST(CheckedPass, TheCharacterStoppedOnIsJudgedOnlyOnceAnswered) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<Outcome> judged;  // JudgedOutcomes
  };
  // "EX\x1b": E is right, T gets the wrong answer X, and then Escape stops the pass. The report
  // holds only E, but JudgedOutcomes adds T because it was answered.
  const std::vector<Case> cases{
      {"stopped at its first answer", "E\x1b", {{'E', "E", true, 0}}},
      {"stopped after a wrong answer", "EX\x1b", {{'E', "E", true, 0}, {'T', "X", false, 1}}},
      {"stopped after a repeat without an answer", "E\b\x1b", {{'E', "E", true, 0}}},
  };
  for (const Case& c : cases) {
    Harness h;
    Answer(h, c.keys);
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, "ET", SendMode::kChecked, report)) << c.name;
    EXPECT_EQ(report.ended, morse::PassResult::kStopped) << c.name;
    EXPECT_EQ(report.outcomes.size(), 1u) << c.name;
    morse::PassReport judged = report;
    judged.outcomes = morse::JudgedOutcomes(report);
    EXPECT_EQ(Outcomes(judged), c.judged) << c.name;
  }
}

TEST(SendMorse, PassesWithoutAnswersRecordEveryCharacterUnanswered) {
  for (const SendMode mode :
       {SendMode::kListen, SendMode::kSendOnly, SendMode::kGroupCheck, SendMode::kTest}) {
    Harness h;
    // In each of these modes, the x typed while A sounds goes into the copy as "X", and no
    // character gets an answer.
    h.PressAt(0.01, "x");  // typed while A sounds: copy, not an answer
    morse::PassReport report;
    ASSERT_TRUE(RunPass(h, "a+", mode, report)) << static_cast<int>(mode);
    const std::vector<Outcome> unanswered{{'A', "", false, 0}, {'+', "", false, 0}};
    EXPECT_EQ(Outcomes(report), unanswered) << static_cast<int>(mode);
    for (const morse::CharacterOutcome& o : report.outcomes) {
      EXPECT_FALSE(o.responseSeconds.has_value()) << static_cast<int>(mode);
    }
    EXPECT_EQ(report.copy, "X") << static_cast<int>(mode);
  }
}

TEST(UncheckedPasses, SendWithoutWaiting) {
  struct Case {
    SendMode mode;
    bool score;
  };
  // Neither mode waits for keys: the three typed keys do not hold them up. A and B give 2 + 4 = 6
  // tones. Only the group check writes a score line.
  for (const Case c : {Case{SendMode::kSendOnly, false}, Case{SendMode::kGroupCheck, true}}) {
    Harness h;
    h.Type("XYZ");
    ASSERT_TRUE(RunPass(h, "AB", c.mode)) << static_cast<int>(c.mode);
    EXPECT_EQ(TonesAt(h, 550), 6) << static_cast<int>(c.mode);
    EXPECT_EQ(h.RowText(21).find("Out of 0 symbols sent") != std::string::npos, c.score)
        << static_cast<int>(c.mode);
  }
}

TEST(UncheckedPasses, TheVideoSettingTurnsTheBarsOn) {
  Harness h;
  h.app.settings.codeBars = true;
  EXPECT_TRUE(morse::PassOptionsFor(h.app, SendMode::kSendOnly).codeBars);
  ASSERT_TRUE(RunPass(h, "T", SendMode::kSendOnly));
  // Sending with bars on changes the background at column 10 of row 21, while column 19 keeps the
  // screen colour.
  EXPECT_EQ(h.Back(21, 10), 7);
  EXPECT_EQ(h.Back(21, 19), static_cast<int>(h.app.colours.screenBack) % 8);
}

// Sound that is missing or lost: a note at the right end of the header row,
// tried again at the start of every pass and cleared once sound is back.
TEST(SoundOffNote, FollowsTheDeviceFromPassToPass) {
  struct Case {
    const char* name;
    bool silentAtStart;
    bool backOnReconnect;
    int loseAfterTones;
    const char* note;
    int reconnects;
  };
  const Case cases[] = {
      {"sound throughout", false, false, -1, "         ", 0},
      {"missing and still missing", true, false, -1, "Sound off", 1},
      {"missing, back at the pass start", true, true, -1, "         ", 1},
      {"lost after the first tone", false, false, 1, "Sound off", 0},
  };
  // A pass with working sound gives the event log that every case must reproduce.
  Harness reference;
  ASSERT_TRUE(RunPass(reference, "EE", SendMode::kSendOnly));
  for (const Case& c : cases) {
    Harness h;
    h.sound.silent = c.silentAtStart;
    h.sound.backOnReconnect = c.backOnReconnect;
    h.sound.loseAfterTones = c.loseAfterTones;
    // The banner fills the header row, so the test checks that the note beside it leaves the title
    // intact.
    core::ShowBanner(h.app, core::kDefaultBanner, 1);
    ASSERT_TRUE(RunPass(h, "EE", SendMode::kSendOnly)) << c.name;
    EXPECT_EQ(h.Text(1, 71, 79), c.note) << c.name;
    EXPECT_EQ(h.Text(1, 13, 59), "++++ Quorvel's MORSE CODE Software Program ++++") << c.name;
    EXPECT_EQ(h.sound.reconnects, c.reconnects) << c.name;
    EXPECT_EQ(h.sound.events, reference.sound.events) << c.name << ": pacing goes on without sound";
  }
}

}  // namespace
