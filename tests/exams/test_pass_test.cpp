/*
 * Checks how a test pass starts and runs. Typed copy is cleaned of backspaces and stray blanks. An
 * optional Auto Speed step can stretch the timing for one pass. A two-step confirmation gates the
 * sending. The typing area is then set up. The WholeTestPass fixture scripts timed key presses
 * against the harness clock and runs RunTestPass end to end: sending, typing, the editor, the save
 * question and the results screen. It then checks the saved file, the recorded session and the
 * timing.
 */
#include "exams/test_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exams/result_file.h"
#include "morse/elements.h"
#include "morse/sending_pass.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;
namespace keys = platform::keys;

struct CleanCase {
  const char* name;
  std::string typed;
  std::string clean;
};

// Rules the cases pin down: a backspace deletes the character before it, and a backspace with
// nothing before it is dropped. Runs of blanks shrink to one. Blanks next to a line break go. A
// single blank at the very start or end of the copy stays.
TEST(CleanTypedCopy, RemovesBackspacesAndStrayBlanks) {
  const CleanCase cases[] = {
      {"backspace deletes the character before it", "AB\bC", "AC"},
      {"blanks at line start, before a break and in runs", "  X   \r Y", " X\rY"},
      {"leading backspace is dropped", "\bAB", "AB"},
      {"backspaces beyond the start are dropped", "A\b\b\bB", "B"},
      {"backspace after a run of blanks", "AB  \bC", "ABC"},
      {"blank at the very start and end stays", " X ", " X "},
      {"blanks on both sides of a break", "A \r B", "A\rB"},
      {"blank opened up by a backspace shrinks", "A X\b B", "A B"},
      {"empty copy", "", ""},
  };
  for (const CleanCase& c : cases) {
    std::string text = c.typed;
    exams::CleanTypedCopy(text);
    EXPECT_EQ(text, c.clean) << c.name;
  }
}

// 50 groups of "EEEEE ": 300 characters, 1300 dit units.
std::string ThreeHundredCharacters() {
  // The 50 five-letter groups are counted as 50 words in the required-time line.
  std::string text;
  for (int i = 0; i < 50; ++i) text += "EEEEE ";
  return text;
}

class TestPassStart : public ::testing::Test {
 protected:
  // The pass begins with the settings' timing; its test step may change it.
  TestPassStart() {
    h.app.settings.wpm = 20;
    timing = morse::TimingFor(h.app.settings);
    settingsDit = static_cast<float>(timing.dit.Count());
  }

  // Runs the start; the answer says whether it came through the confirmation.
  bool Begin(const std::string& text, morse::SendMode mode, bool& started) {
    // The result of Run says whether BeginTestPass returned with the queued keys. started receives
    // whether it agreed to start sending.
    return h.Run([&] { started = exams::BeginTestPass(h.app, text, mode, state, timing); });
  }

  Harness h;
  float settingsDit = 0;
  exams::TestPassState state;
  morse::PassTiming timing;
};

TEST_F(TestPassStart, AutoSpeedShowsTheEstimateAndTheRequiredTime) {
  bool started = false;
  // 1300 × 0.8597 / 17.77 ≈ 62.9 seconds. The Auto Speed question then offers to stretch the pass.
  EXPECT_FALSE(Begin(ThreeHundredCharacters(), morse::SendMode::kTest, started));  // waits for the answer
  // 1300 dits of 0.8597 ticks at 17.77 ticks a second.
  EXPECT_EQ(h.Text(9, 19, 50), "This test estimated time:   62.9") << h.Dump();
  // 50 words at 20 wpm take 2.5 minutes, which is the 150.0 seconds shown.
  EXPECT_EQ(h.Text(10, 19, 50), " 50.0 at 20 wpm require :  150.0") << h.Dump();
  EXPECT_EQ(h.Text(14, 19, 43), "to 20 w.p.m?  <Y>es_<N>o?");
  EXPECT_EQ(h.Fore(9, 19), 14);
  EXPECT_EQ(h.Back(9, 19), 3);
}

TEST_F(TestPassStart, AutoSpeedNoKeepsTheSettingsDit) {
  // "n" declines Auto Speed, and Esc then leaves at the confirmation. BeginTestPass returns
  // without starting.
  h.Type("n").Press(keys::kEsc);
  bool started = true;
  ASSERT_TRUE(Begin(ThreeHundredCharacters(), morse::SendMode::kTest, started)) << h.Dump();
  EXPECT_FALSE(started);
  // The dah stays three dits and the settings' own timing is untouched.
  EXPECT_FLOAT_EQ(static_cast<float>(timing.dit.Count()), settingsDit);
  EXPECT_FLOAT_EQ(static_cast<float>(timing.dah.Count()), 3 * settingsDit);
  EXPECT_FLOAT_EQ(static_cast<float>(morse::TimingFor(h.app.settings).dit.Count()), settingsDit);
}

TEST_F(TestPassStart, AutoSpeedYesStretchesThisPassOnly) {
  h.Type("y").Press(keys::kEsc);
  bool started = true;
  ASSERT_TRUE(Begin(ThreeHundredCharacters(), morse::SendMode::kTest, started)) << h.Dump();
  EXPECT_FALSE(started);
  // 150 seconds for 1300 dits at 17.77 ticks a second.
  EXPECT_NEAR(timing.dit.Count(), 150.0 * 17.77 / 1300.0, 1e-4);
  EXPECT_NEAR(timing.dah.Count(), 3 * timing.dit.Count(), 1e-6);
  // Leaving at the confirmation leaves the Settings dit as it was.
  EXPECT_FLOAT_EQ(static_cast<float>(morse::TimingFor(h.app.settings).dit.Count()), settingsDit);
}

TEST(TestPassHelp, LongTestsShowTheirOwnHelp) {
  std::string shown[2];
  const morse::SendMode modes[2] = {morse::SendMode::kTest, morse::SendMode::kLongTest};
  for (int i = 0; i < 2; ++i) {
    Harness h;
    h.Type("n");
    exams::TestPassState state;
    morse::PassTiming timing = morse::TimingFor(h.app.settings);
    h.Run([&] { exams::BeginTestPass(h.app, "EEEEE ", modes[i], state, timing); });
    // Rows 6–20 are collected as the help text of each mode, so the two modes' help can be
    // compared.
    for (int row = 6; row <= 20; ++row) shown[i] += h.RowText(row);
    EXPECT_NE(shown[i].find_first_not_of(' '), std::string::npos)
        << "mode " << static_cast<int>(modes[i]) << "\n"
        << h.Dump();
    // Both modes reach the first confirmation, "Twice", at row 21.
    EXPECT_EQ(h.Text(21, 49, 53), "Twice") << "mode " << static_cast<int>(modes[i]);
  }
  // The two modes show different help.
  EXPECT_NE(shown[0], shown[1]);
}

struct ConfirmCase {
  const char* name;
  bool secured;
  std::string keys;  // one key per character
  bool returns;      // the start came back by itself
  bool started;
};

TEST(TestPassConfirmation, EscapeLeavesOnlyWhenOpen) {
  const std::string enter = keys::kEnter.Text();
  const std::string esc = keys::kEsc.Text();
  // "n" answers Auto Speed, the first Enter moves from "Twice" to "Once more", and the second
  // Enter starts. When systemSecured is set, Esc is ignored at both steps and only Enter moves on.
  const ConfirmCase cases[] = {
      {"Esc at Twice, open", false, "n" + esc, true, false},
      {"Esc at Once more, open", false, "n" + enter + esc, true, false},
      {"Enter twice starts", false, "n" + enter + enter, true, true},
      {"other keys are ignored", false, "nxq" + enter + "z" + enter, true, true},
      {"Esc ignored while secured", true, "n" + esc + enter + esc + enter, true, true},
      {"secured waits for Enter", true, "n" + esc + esc, false, false},
  };
  for (const ConfirmCase& c : cases) {
    Harness h;
    h.app.systemSecured = c.secured;
    h.Type(c.keys);
    exams::TestPassState state;
    morse::PassTiming timing = morse::TimingFor(h.app.settings);
    bool started = false;
    // returns is false only where a secured start is still waiting for Enter after the keys run
    // out.
    EXPECT_EQ(h.Run([&] {
      started = exams::BeginTestPass(h.app, "EEEEE ", morse::SendMode::kTest, state, timing);
    }),
              c.returns)
        << c.name;
    EXPECT_EQ(started, c.started) << c.name;
    // Nothing is sounded by BeginTestPass itself, even when it agrees to start.
    EXPECT_TRUE(h.sound.events.empty()) << c.name;
  }
}

TEST(TestPassConfirmation, WordsBlinkGreyAtRow21) {
  Harness h;
  h.Type("n").Press(keys::kEnter);
  exams::TestPassState state;
  morse::PassTiming timing = morse::TimingFor(h.app.settings);
  h.Run([&] { exams::BeginTestPass(h.app, "EEEEE ", morse::SendMode::kTest, state, timing); });
  EXPECT_EQ(h.Text(21, 49, 63), "Once more . . .");
  const platform::Cell cell = h.CellAt(21, 49);
  // The "Once more" prompt blinks in grey, colour 7.
  EXPECT_TRUE(platform::AttrBlink(cell.attr));
  EXPECT_EQ(platform::AttrFore(cell.attr), 7);
  // With blink set, only three bits are left for the background, so the expected screenBack is
  // reduced modulo 8.
  EXPECT_EQ(platform::AttrBack(cell.attr), static_cast<int>(h.app.colours.screenBack) % 8);
}

TEST(TestPassStartArea, TypingAreaIsRows6To22FromTheStartTime) {
  Harness h;
  // The clock is advanced to 42 seconds, and the pass takes its start time from the moment it
  // starts.
  h.clock.Advance(42);
  h.Type("n").Press(keys::kEnter, 2);
  exams::TestPassState state;
  morse::PassTiming timing = morse::TimingFor(h.app.settings);
  bool started = false;
  ASSERT_TRUE(
      h.Run([&] { started = exams::BeginTestPass(h.app, "EEEEE ", morse::SendMode::kTest, state, timing); }));
  EXPECT_TRUE(started);
  EXPECT_EQ(h.screen.AreaTop(), 6);
  EXPECT_EQ(h.screen.AreaBottom(), 22);
  EXPECT_EQ(h.screen.CursorRow(), 6);
  EXPECT_EQ(h.screen.CursorCol(), 1);
  EXPECT_TRUE(h.screen.CursorVisible());
  // startSeconds comes from the clock at the moment the pass starts.
  EXPECT_DOUBLE_EQ(state.startSeconds, 42);
  // Two prompt lines on rows 24–25 explain the typing rules, drawn on promptBack. The cursor is
  // left visible at row 6, column 1, which is the top of the typing area.
  EXPECT_EQ(h.Text(24, 7, 68), " Type only alphanumerics until finished: then <ENTER> to edit.");
  EXPECT_EQ(h.Text(25, 7, 74), " <Backspace> may be used but will produce \b (auto-corrected later). ");
  EXPECT_EQ(h.Back(24, 7), static_cast<int>(h.app.colours.promptBack));
}

}  // namespace

// Whole test passes through SendMorse, the editor, the result file and the
// results screen.
class WholeTestPass : public ::testing::Test {
 protected:
  // Auto Speed answer, the two confirmations; keys typed while "EEEEE "
  // sounds; Up (ignored), E and Enter to finish typing.
  void ScriptPass(const std::string& autoSpeed) {
    // After the answer to Auto Speed, two Enters pass both confirmations.
    h.Type(autoSpeed).Press(keys::kEnter, 2);
    // Keys are stamped with clock times so they arrive while "EEEEE " is sounding. E, F,
    // Backspace, E leaves "EE". After the sending ends, Up is ignored, E adds a third E, and Enter
    // ends the typing.
    h.PressAt(0.05, "e").PressAt(0.15, "f").PressAt(0.25, keys::kBackspace).PressAt(0.35, "e");
    h.PressAt(2.0, keys::kUp).PressAt(2.1, "e").PressAt(2.2, keys::kEnter);
  }
  // Leaves the editor (Esc, Esc) and answers its save question.
  void ScriptSave(const std::string& name) {
    // The two Escs leave the editor. An empty name answers the save question with Esc. Otherwise
    // the name is typed and confirmed with Enter.
    h.Press(keys::kEsc, 2);
    if (name.empty()) {
      h.Press(keys::kEsc);
    } else {
      h.Type(name).Press(keys::kEnter);
    }
    h.Press(keys::kEsc);  // leaves the results
  }
  bool Send() {
    // The ended state and the answer copy are kept from the report so the tests can check them
    // after Run.
    return h.Run([&] {
      const morse::PassReport report = exams::RunTestPass(h.app, paper, morse::SendMode::kTest);
      result = report.ended;
      answer = report.copy;
    });
  }

  Harness h;
  // The paper holds the test text, an empty candidate and no result file.
  exams::TestPaper paper{"EEEEE ", "", ""};
  morse::PassResult result = morse::PassResult::kStopped;
  std::string answer;  // as the test pass left it
};

TEST_F(WholeTestPass, SavedAnswerIsCompletedWithTextAndTime) {
  // The clock starts half a second before midnight. A time taken from the difference in time of
  // day would come out negative.
  h.clock.SetTimeOfDay(86400 - 0.5);  // the test runs across midnight
  paper.candidate = "SUE";
  ScriptPass("n");
  ScriptSave("r1");
  ASSERT_TRUE(Send()) << h.Dump();
  EXPECT_EQ(result, morse::PassResult::kFinished);
  EXPECT_EQ(paper.resultFileName, "R1.MRR");
  const std::optional<exams::ResultRecord> read = exams::DecodeResultRecord(h.ReadFile("R1.MRR"));
  ASSERT_TRUE(read) << h.ReadFile("R1.MRR");
  const exams::ResultRecord& record = *read;
  EXPECT_EQ(record.candidate, "SUE");
  EXPECT_EQ(record.testText, "EEEEE ");
  // The fixture's settings give 30 wpm. The saved name "r1" becomes the file name R1.MRR.
  EXPECT_EQ(record.answer, "EEE");  // E F Backspace E, then E typed after the end
  EXPECT_EQ(record.wpm, 30);
  // 26 dits of 0.5731 ticks: 0.82 seconds, not a negative time of day.
  EXPECT_NEAR(record.seconds, 26 * (morse::TimingFactor(h.app.settings.calibration) / 30.0) / 18.2, 0.01);
  // After the results screen the print area is rows 3–25.
  EXPECT_EQ(h.screen.AreaTop(), 3);
  EXPECT_EQ(h.screen.AreaBottom(), 25);
}

// The side-by-side comparison goes to the statistics, position by position,
// under the candidate's name.
TEST_F(WholeTestPass, TheComparisonIsRecordedUnderTheCandidate) {
  h.clock.SetDate("01-02-2027");
  paper.candidate = "SUE";
  ScriptPass("n");
  ScriptSave("r1");
  ASSERT_TRUE(Send()) << h.Dump();
  ASSERT_EQ(h.progress.sessions.size(), 1u);
  const core::PracticeSession& session = h.progress.sessions[0];
  EXPECT_EQ(session.mode, "test");
  EXPECT_EQ(session.candidate, "SUE");
  // The session's start time begins with the clock's date in year-month-day order.
  EXPECT_EQ(session.started.substr(0, 11), "2027-01-02 ");
  // "EEEEE " copied as "EEE": the word space is no symbol.
  ASSERT_EQ(session.symbols.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(session.symbols[i].position, static_cast<int>(i));
    EXPECT_EQ(session.symbols[i].sent, 'E');
    EXPECT_EQ(session.symbols[i].answer, i < 3 ? "E" : "") << i;
    EXPECT_EQ(session.symbols[i].rightFirst, i < 3) << i;
    EXPECT_FALSE(session.symbols[i].responseMs.has_value()) << i;
  }
}

// A repeat of the test goes on with the name the saved file gave it.
TEST_F(WholeTestPass, UnnamedSavedAnswerTakesTheFilesCandidate) {
  ScriptPass("n");
  ScriptSave("r1");
  ASSERT_TRUE(Send()) << h.Dump();
  EXPECT_EQ(paper.resultFileName, "R1.MRR");
  // With no candidate on the paper, the saved file is named "Unknown" and the paper takes that
  // name.
  EXPECT_EQ(paper.candidate, "Unknown");
}

TEST_F(WholeTestPass, EnterAsTheLastKeyTypedEndsTheTypingAtOnce) {
  h.Type("n").Press(keys::kEnter, 2);
  // Enter is taken by the last E; the editor's keys queue up behind it.
  h.PressAt(0.05, "e").PressAt(0.45, keys::kEnter);
  ScriptSave("");
  ASSERT_TRUE(Send()) << h.Dump();
  EXPECT_EQ(result, morse::PassResult::kFinished);
  EXPECT_EQ(answer, "E");
}

TEST_F(WholeTestPass, DeclinedSaveShowsTheResultsFromMemory) {
  h.clock.SetDate("01-02-2027");
  ScriptPass("n");
  ScriptSave("");
  ASSERT_TRUE(Send()) << h.Dump();
  EXPECT_EQ(result, morse::PassResult::kFinished);
  EXPECT_EQ(answer, "EEE");
  // Declining the save leaves no file name and no file. The results screen still shows the
  // record's date, which is built in memory.
  EXPECT_TRUE(paper.resultFileName.empty());
  EXPECT_FALSE(h.FileExists("R1.MRR"));
  EXPECT_NE(h.Dump().find("01-02-2027"), std::string::npos) << h.Dump();
}

TEST_F(WholeTestPass, LeavingAtTheStartSendsNothing) {
  h.Type("n").Press(keys::kEsc);
  // result is first set to kFinished, so the test can see that leaving at the start overwrites it
  // with kStopped.
  result = morse::PassResult::kFinished;
  ASSERT_TRUE(Send()) << h.Dump();
  EXPECT_EQ(result, morse::PassResult::kStopped);
  EXPECT_TRUE(h.sound.events.empty());
}

TEST_F(WholeTestPass, AutoSpeedHoldsForThisPassOnly) {
  // Answering "y" stretches this pass so that the single word takes 2 seconds at 30 wpm: 26 dits
  // of 2 × 17.77 / 26 ticks each.
  const auto settingsDit = static_cast<float>(morse::TimingFor(h.app.settings).dit.Count());
  ScriptPass("y");
  ScriptSave("");
  ASSERT_TRUE(Send()) << h.Dump();
  // One word at 30 wpm takes 2 seconds: 26 dits of 2 * 17.77 / 26 ticks.
  ASSERT_FALSE(h.sound.events.empty());
  EXPECT_NEAR(h.sound.events.front().ticks.Count(), 2 * 17.77 / 26, 1e-4);
  EXPECT_FLOAT_EQ(static_cast<float>(morse::TimingFor(h.app.settings).dit.Count()), settingsDit);
  // The next pass is at the speed of the settings again.
  const std::size_t before = h.sound.events.size();
  ASSERT_TRUE(h.Run([&] {
    // A send-only pass run afterwards is timed from the settings again, which shows the stretch
    // did not last past the test pass.
    morse::SendMorse(h.app, "E", morse::PassOptionsFor(h.app, morse::SendMode::kSendOnly));
  })) << h.Dump();
  ASSERT_GT(h.sound.events.size(), before);
  EXPECT_FLOAT_EQ(static_cast<float>(h.sound.events[before].ticks.Count()), settingsDit);
}
