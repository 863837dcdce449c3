#include "morse/sending_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

int TonesQueuedAt(const Harness& h, double frequency) {
  return static_cast<int>(std::count_if(
      h.sound.events.begin(), h.sound.events.end(),
      [&](const SoundEvent& e) { return e.kind == SoundEvent::kTone && e.frequency == frequency; }));
}

// Tones heard: queued ones a stop dropped before they began do not count.
int TonesAt(const Harness& h, double frequency) {
  const std::vector<SoundEvent> heard = h.sound.HeardEvents();
  return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const SoundEvent& e) {
    return e.kind == SoundEvent::kTone && e.frequency == frequency;
  }));
}

std::string Padded(std::string_view text) {
  std::string row(9, ' ');
  row += text;
  row.resize(80, ' ');
  return row;
}

// Answers typed one by one after the pass has started, each long after the
// character before it has sounded (waiting keys are discarded at the start).
void Answer(Harness& h, std::string_view keys) {
  double due = 100;
  for (const char c : keys) {
    h.PressAt(due, std::string(1, c));
    due += 100;
  }
}

bool RunPass(Harness& h, const std::string& text, SendMode mode) {
  return h.Run([&] { morse::SendMorse(h.app, text, mode); });
}

TEST(CheckedPass, CountsAnswersAndResendsUntilRight) {
  struct Case {
    const char* name;
    std::string keys;
    float correct;
    int wrong;
    int repeats;
    int sounded;  // times the E was sent
    int buzzes;
  };
  const Case cases[] = {
      {"right at once", "e", 1, 0, 0, 1, 0},
      {"wrong twice then right", "TTE", 1, 2, 0, 3, 2},
      {"repeat asked", "\bE", 1, 0, 1, 2, 0},
      {"invalid symbol taken as wrong", "&NE", 1, 1, 0, 2, 1},
  };
  for (const Case& c : cases) {
    Harness h;
    Answer(h, c.keys);
    ASSERT_TRUE(RunPass(h, "e", SendMode::kChecked)) << c.name;
    EXPECT_EQ(h.app.correctCount, c.correct) << c.name;
    EXPECT_EQ(h.app.wrongCount, c.wrong) << c.name;
    EXPECT_EQ(h.app.repeatCount, c.repeats) << c.name;
    EXPECT_EQ(TonesAt(h, 550), c.sounded) << c.name;
    EXPECT_EQ(TonesAt(h, 200), c.buzzes) << c.name;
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
  EXPECT_DOUBLE_EQ(buzz->ticks, 12.0 * h.app.ditTicks);
}

TEST(CheckedPass, ShowsTheScoreAtTheEnd) {
  Harness h;
  Answer(h, "TE\bT");
  ASSERT_TRUE(RunPass(h, "ET", SendMode::kChecked));
  EXPECT_EQ(h.RowText(21), Padded("Out of 4 symbols sent, 2 were correct first time, 1 were wrong."));
  EXPECT_EQ(h.RowText(22), Padded("Score = 50 % correct, with 1 requests for repeats."));
  EXPECT_EQ(h.Text(9, 10, 12), "ET ");
}

TEST(CheckedPass, EscapeAsTheAnswerScoresAndStops) {
  Harness h;
  Answer(h, "E\x1b");
  ASSERT_TRUE(RunPass(h, "EEE", SendMode::kChecked));
  EXPECT_EQ(TonesAt(h, 550), 2);
  EXPECT_EQ(h.RowText(21), Padded("Out of 1 symbols sent, 1 were correct first time, 0 were wrong."));
}

TEST(CheckedPass, AKeyTypedWhileTheCharacterSoundsIsNotTheAnswer) {
  Harness h;
  // T sounds for 3 dits (0.094 s); the key during the tone is collected.
  h.PressAt(0.01, "t").PressAt(1.0, "t");
  ASSERT_TRUE(RunPass(h, "T", SendMode::kChecked));
  EXPECT_EQ(h.app.answerText, "T");
  EXPECT_EQ(h.app.correctCount, 1);
  EXPECT_EQ(TonesAt(h, 550), 1);
}

TEST(CheckedPass, OneKeyDuringTheFinalSilencesIsConsumed) {
  Harness h;
  // E: tone to 0.031 s, silences to 0.094 s; the first key comes in the silences.
  h.PressAt(0.05, "X").PressAt(1.0, "E");
  ASSERT_TRUE(RunPass(h, "E", SendMode::kChecked));
  EXPECT_EQ(h.app.answerText, "");
  EXPECT_EQ(h.app.wrongCount, 0);
  EXPECT_EQ(h.app.correctCount, 1);
}

TEST(CheckedPass, KeysWaitingBeforeThePassAreDiscarded) {
  Harness h;
  h.Type("XYZ").PressAt(1.0, "E");
  ASSERT_TRUE(RunPass(h, "E", SendMode::kChecked));
  EXPECT_EQ(h.app.answerText, "");
  EXPECT_EQ(h.app.wrongCount, 0);
  EXPECT_EQ(h.app.correctCount, 1);
}

TEST(CheckedPass, ASpaceShowsTheNoticeAndTheSpaceBarErasesIt) {
  Harness h;
  Answer(h, "A");
  EXPECT_FALSE(RunPass(h, "A B", SendMode::kChecked));  // waiting for the answer to the space
  EXPECT_EQ(h.Text(21, 10, 41), " BLANK SPACE = PRESS <SPACEBAR> ");
  EXPECT_EQ(TonesAt(h, 400), 1);
  EXPECT_EQ(TonesAt(h, 7000), 1);

  Harness h2;
  Answer(h2, "A B");
  ASSERT_TRUE(RunPass(h2, "A B", SendMode::kChecked));
  EXPECT_EQ(h2.app.correctCount, 3);
  EXPECT_EQ(h2.Text(9, 10, 13), "A B ");
}

TEST(CheckedPass, SpaceBarAnswerErasesTheNoticeBeforeTheNextCharacter) {
  Harness h;
  Answer(h, "A ");
  EXPECT_FALSE(RunPass(h, "A B", SendMode::kChecked));  // waiting for the answer to B
  EXPECT_EQ(h.RowText(21), std::string(80, ' '));
}

TEST(CheckedPass, ABracketTakesAProsignAsALine) {
  Harness h;
  Answer(h, "[ar\r");
  ASSERT_TRUE(RunPass(h, "+", SendMode::kChecked));
  EXPECT_EQ(h.app.correctCount, 1);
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
  ASSERT_TRUE(RunPass(h, "cq +", SendMode::kListen));
  EXPECT_EQ(h.Text(9, 10, 17), "CQ [AR] ");
  EXPECT_EQ(h.RowText(21).find("BLANK"), std::string::npos);
}

TEST(CopyingPasses, HeldEscapeEndsThePassWithoutScore) {
  for (const SendMode mode : {SendMode::kChecked, SendMode::kListen}) {
    Harness h;
    h.app.listening = true;
    // Both keys arrive after the first tone, while its silences run.
    h.PressAt(0.05, kEsc).PressAt(0.05, kEsc);
    ASSERT_TRUE(RunPass(h, "EEE", mode)) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(TonesAt(h, 550), 1) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(h.RowText(21), std::string(80, ' ')) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(h.app.answerText, "") << "mode " << static_cast<int>(mode);
    // The pass ends with a stop; in the listening pass the next characters
    // were already queued and the stop drops them unheard.
    ASSERT_EQ(h.sound.stops.size(), 1u) << "mode " << static_cast<int>(mode);
    if (mode == SendMode::kListen) {
      EXPECT_GT(TonesQueuedAt(h, 550), 1);
      EXPECT_GT(h.sound.stops[0], 0);
    }
    EXPECT_LE(h.sound.QueuedUntil(), h.clock.Now()) << "mode " << static_cast<int>(mode);
  }
}

TEST(TestPass, EscapeIsATypedKeyAndStopsNothing) {
  for (const SendMode mode : {SendMode::kTest, SendMode::kLongTest}) {
    Harness h;
    h.PressAt(0.05, kEsc).PressAt(0.05, kEsc);
    ASSERT_TRUE(RunPass(h, "EEE", mode));
    EXPECT_EQ(TonesAt(h, 550), 3) << "mode " << static_cast<int>(mode);
    EXPECT_TRUE(h.sound.stops.empty()) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(h.app.answerText, "\x1b\x1b") << "mode " << static_cast<int>(mode);
  }
}

// What the screen showed each time the pass began to wait for the sound.
struct Snapshot {
  double now;
  std::string copy;    // row 9, columns 10 to 12
  std::size_t queued;  // requests queued so far
};

TEST(ListenPass, TheTextIsQueuedAheadAndEachCharacterShownWhenHeard) {
  Harness h;
  std::vector<Snapshot> seen;
  h.sound.SetBeforeWait([&] { seen.push_back({h.clock.Now(), h.Text(9, 10, 12), h.sound.events.size()}); });
  ASSERT_TRUE(RunPass(h, "ETE", SendMode::kListen));
  ASSERT_FALSE(seen.empty());
  // Before the first tone has been heard, the characters after it are queued.
  EXPECT_EQ(seen.front().now, 0);
  EXPECT_GE(seen.front().queued, 3u + 2u);
  EXPECT_EQ(seen.front().copy, "   ");
  // Each character appears at the moment its trailing silences are heard:
  // E is four dits long and T six.
  const double dit = h.app.ditTicks / platform::kTicksPerSecond;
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
  h.app.listening = true;
  ASSERT_TRUE(RunPass(h, "E", SendMode::kListen));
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
    morse::PassResult result{};
    ASSERT_TRUE(h.Run([&] { result = morse::SendMorse(h.app, c.text, c.mode); })) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST(UncheckedPasses, SendWithoutWaiting) {
  struct Case {
    SendMode mode;
    bool score;
  };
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
  h.app.settings.video = "ON ";
  ASSERT_TRUE(RunPass(h, "T", SendMode::kSendOnly));
  EXPECT_EQ(h.app.codeDisplay, 1);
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
  Harness reference;
  ASSERT_TRUE(RunPass(reference, "EE", SendMode::kSendOnly));
  for (const Case& c : cases) {
    Harness h;
    h.sound.silent = c.silentAtStart;
    h.sound.backOnReconnect = c.backOnReconnect;
    h.sound.loseAfterTones = c.loseAfterTones;
    core::ShowBanner(h.app, core::kDefaultBanner, 1);
    ASSERT_TRUE(RunPass(h, "EE", SendMode::kSendOnly)) << c.name;
    EXPECT_EQ(h.Text(1, 71, 79), c.note) << c.name;
    EXPECT_EQ(h.Text(1, 13, 59), "++++ Quorvel's MORSE CODE Software Program ++++") << c.name;
    EXPECT_EQ(h.sound.reconnects, c.reconnects) << c.name;
    EXPECT_EQ(h.sound.events, reference.sound.events) << c.name << ": pacing goes on without sound";
  }
}

}  // namespace
