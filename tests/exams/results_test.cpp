/*
 * Checks how a test answer is scored, how the printed report is laid out byte by byte, and how the
 * results screen draws, scrolls, opens its score window and prints. Small builders make the
 * records: Record fills fixed header fields, LongRecord builds a 3,600-symbol test, and Slices
 * builds text whose 60-symbol slices can be told apart on screen. The screen tests go through
 * Shown. Keys are queued in the harness first, then ShowResults runs. The result says whether
 * ShowResults came back before the queued keys ran out. A test that leaves it waiting can still
 * inspect what is on screen.
 */
#include "exams/results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "support/harness.h"

namespace {

using platform::ErrorNumber;
using platform::keys::kDown;
using platform::keys::kEsc;
using platform::keys::kPageDown;
using platform::keys::kPageUp;
using platform::keys::kUp;
using testing_support::Harness;

// kPad is the symbol the screen pads a short answer with, and the printed report carries it.
// kBlock fills display cells that lie past the end of both texts.
const char kPad = static_cast<char>(176);
const char kBlock = static_cast<char>(219);

// The header's second line for Record() saved as T1.MRR, 65 seconds, video OFF.
const std::string kFileLine = " File: T1.MRR" + std::string(9, ' ') + "W.P.M: 20" + std::string(6, ' ') +
                              "Total Time (mm:ss): 1: 5" + std::string(6, ' ') + "Video: OFF";

// The header fields are fixed so that the report and screen tests can spell out the whole header.
// Only the texts and the time vary. The default of 65 seconds gives the "1: 5" time shown in
// kFileLine.
exams::ResultRecord Record(std::string test, std::string answer, float seconds = 65) {
  exams::ResultRecord record;
  record.candidate = "CAND";
  record.examiner = "EXAMINER";
  record.date = "12-12-2026";
  record.time = "10:00:00";
  record.wpm = 20;
  record.seconds = seconds;
  record.testText = std::move(test);
  record.answer = std::move(answer);
  return record;
}

// A text of n symbols whose 60-symbol slices are A..., B..., C... in turn.
std::string Slices(int n) {
  std::string text;
  // i / 60 picks the slice and % 26 wraps after Z. Slices(120) is 60 'A's followed by 60 'B's, so
  // each display row shows a single letter.
  for (int i = 0; i < n; ++i) text += static_cast<char>('A' + (i / 60) % 26);
  return text;
}

// The long test: 3,600 symbols; the answer is right in blocks 1, 3 and 5 and
// half right in blocks 2, 4 and 6.
exams::ResultRecord LongRecord() {
  std::string test;
  std::string answer;
  for (int i = 0; i < 3600; ++i) {
    // Blocks 0, 2 and 4 (report blocks #1, #3 and #5) hold letters and are copied right. Blocks 1,
    // 3 and 5 hold digits, and the last 300 of each block's 600 answers are '?'. That gives 50% in
    // those blocks and 3 × 300 = 900 errors in all.
    const int block = i / 600;
    const char symbol = block % 2 == 0 ? static_cast<char>('A' + i % 26) : static_cast<char>('0' + i % 10);
    test += symbol;
    answer += (block % 2 == 1 && i % 600 >= 300) ? '?' : symbol;
  }
  return Record(test, answer);
}

// ---- scores -------------------------------------------------------------

struct ScoreCase {
  const char* name;
  std::string test;
  std::string answer;
  int correct;
  int errors;
  bool blocks;
  // The whole-test percentage. Every case here stays at or below 3,500 symbols, so blocks is false
  // in each of them.
  float single;
};

TEST(ComputeScores, CountsPositionByPosition) {
  const std::string t420(420, 'E');
  // Worked cases: 400 right of 420 gives 95.238%. An empty answer makes every test position an
  // error. Extra answer symbols add neither right answers nor errors. One dropped symbol misaligns
  // every later position, so only A matches. An empty test yields zero throughout, not a division
  // by zero.
  const ScoreCase cases[] = {
      {"400 of 420", t420, std::string(400, 'E') + std::string(20, 'T'), 400, 20, false, 100.0f * 400 / 420},
      {"empty answer", "PARIS", "", 0, 5, false, 0},
      {"answer longer than test", "ABC", "ABCDE", 3, 0, false, 100},
      {"a missing symbol shifts the rest", "ABCDEF", "ACDEF", 1, 5, false, 100.0f / 6},
      {"3,500 symbols keep the single score", std::string(3500, 'A'), std::string(3500, 'A'), 3500, 0, false,
       100},
      {"empty test", "", "ABC", 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const exams::Scores s = exams::ComputeScores(c.test, c.answer);
    EXPECT_EQ(s.correct, c.correct);
    EXPECT_EQ(s.errors, c.errors);
    EXPECT_EQ(s.blocks, c.blocks);
    EXPECT_FLOAT_EQ(s.single, c.single);
    // The outcomes the scores are counted from: one per test position.
    ASSERT_EQ(s.outcomes.size(), c.test.size());
    // Each outcome whose firstTry is set must be one of the counted right answers, so the outcome
    // list and the totals cannot disagree.
    const auto right = std::count_if(s.outcomes.begin(), s.outcomes.end(),
                                     [](const morse::CharacterOutcome& o) { return o.firstTry; });
    EXPECT_EQ(right, c.correct);
  }
}

TEST(ComputeScores, LongTestsAreScoredInSixBlocks) {
  const exams::ResultRecord record = LongRecord();
  const exams::Scores s = exams::ComputeScores(record.testText, record.answer);
  // 3,600 symbols is over the 3,500 that still get a single score, so the test is split into six
  // 600-symbol blocks.
  EXPECT_TRUE(s.blocks);
  EXPECT_EQ(s.errors, 900);
  for (int b = 1; b <= 6; ++b)
    EXPECT_FLOAT_EQ(s.block[static_cast<std::size_t>(b)], b % 2 == 1 ? 100.0f : 50.0f) << b;
}

TEST(ComputeScores, IncompleteAndExtraBlocks) {
  // 3,501 symbols: block scores, and block 6 is not all there.
  exams::Scores s = exams::ComputeScores(std::string(3501, 'A'), std::string(3501, 'A'));
  // At 3,501 symbols, one past the single-score limit, block scoring already applies.
  EXPECT_TRUE(s.blocks);
  EXPECT_FLOAT_EQ(s.block[5], 100.0f);
  // Block 6 covers positions 3,000–3,599, and only 501 of them exist. The partial block scores 0
  // even though every symbol is right.
  EXPECT_FLOAT_EQ(s.block[6], 0.0f);

  // Symbols past the sixth block are counted as errors but in no block.
  s = exams::ComputeScores(std::string(4800, 'A'), std::string(4800, 'A'));
  for (int b = 1; b <= 6; ++b) EXPECT_FLOAT_EQ(s.block[static_cast<std::size_t>(b)], 100.0f) << b;
  // With 4,800 symbols, the 1,200 past block 6 are right here, so they add to correct and leave
  // errors at 0.
  EXPECT_EQ(s.correct, 4800);
  EXPECT_EQ(s.errors, 0);
}

// ---- the printed report -------------------------------------------------

TEST(BuildReport, ShortTestBytes) {
  // Twelve of 13 positions match, since S differs from X. 12 / 13 gives the printed 92.3% and "1
  // out of 13". The report uses CR LF line ends, with printer control bytes around the headings.
  const exams::ResultRecord record = Record("CQ CQ DE TEST", "CQ CQ DE TEXT");
  const std::string expected =
      " \x0e         QUORVEL SOFTWARE\x14\r\n"
      "\n\r\n"
      "                ++++ TEST/EXAMINATION ON MORSE CODE PROGRAM ++++\r\n"
      "\n\r\n"
      " Test by: CAND" +
      std::string(36, ' ') + " Date: 12-12-2026 Time: 10:00\r\n" + kFileLine +
      "\r\n"
      "\r\n"
      "      \x1bGThis was the test:-\x1bH\r\n"
      "   CQ CQ DE TEST\r\n"
      "\r\n"
      "      \x1bGThese were the answers:-\x1bH\r\n"
      "   CQ CQ DE TEXT\r\n"
      "\r\n"
      "\x1bG      SUMMARY of RESULTS :-\x1bH\r\n"
      "   Score:  92.3%\r\n"
      "   Errors: 1 out of 13 symbols.\r\n"
      "\x0c\r\n";
  // The last argument is the video field text, which the header prints as given.
  EXPECT_EQ(exams::BuildReport("T1.MRR", record, "OFF"), expected);
}

TEST(BuildReport, LongTestHasSecondPageAndBlockLines) {
  const exams::ResultRecord record = LongRecord();
  // "ON " is padded to the width of "OFF", so the header columns stay aligned.
  const std::string report = exams::BuildReport("LONG.MRR", record, "ON ");
  const std::string page2 =
      "\x0cPage 2 by: CAND" + std::string(34, ' ') + " Date: 12-12-2026 Time: 10:00\r\n";
  // A long report starts a second page with a form feed and a repeated header. The name padding is
  // two spaces shorter, which makes up for "Page 2" being longer than "Test by".
  EXPECT_NE(report.find(page2), std::string::npos);
  // 3,600 is a multiple of 72: the last slice line holds only the indent.
  EXPECT_NE(report.find(record.testText.substr(3528, 72) + "\r\n   \r\n" + page2), std::string::npos);
  const std::string summary =
      "\x1bG      SUMMARY of RESULTS :-\x1bH\r\n"
      "   Results Block #1  100.0%     Results Block #2   50.0%\r\n"
      "   Results Block #3  100.0%     Results Block #4   50.0%\r\n"
      "   Results Block #5  100.0%     Results Block #6   50.0%\r\n"
      "\x0c\r\n";
  ASSERT_GE(report.size(), summary.size());
  // A block-scored report ends with three lines of two block scores each and a form feed, with no
  // Score or Errors lines.
  EXPECT_EQ(report.substr(report.size() - summary.size()), summary);
  EXPECT_EQ(report.find("Score:"), std::string::npos);
}

TEST(BuildReport, EmptyTestSaysThereIsNoScore) {
  const std::string report = exams::BuildReport("", Record("", ""), "OFF");
  // An empty test prints a no-score line in place of the summary, and no error count.
  EXPECT_NE(report.find("\x1bH\r\n   No test text: no score.\r\n\x0c\r\n"), std::string::npos);
  EXPECT_EQ(report.find("Errors:"), std::string::npos);
}

// ---- the screen ---------------------------------------------------------

struct Shown {
  Harness h;
  // Setting this to a file name adds the "File:" details to the header. Leaving it empty shows the
  // record as given.
  std::optional<std::string> file;  // nothing: the record is shown as passed
  exams::ResultRecord record;
  bool returned = false;

  // Each character of keys is queued as a separate key press before Show runs. This is how a test
  // scripts the whole session in advance.
  Shown(exams::ResultRecord r, const std::string& keys) : record(std::move(r)) {
    for (char c : keys) h.Press(std::string(1, c));
  }
  Shown& Press(const testing_support::Keystrokes& key) {
    h.Press(key);
    return *this;
  }
  Shown& Show() {
    // Run's result is true only if ShowResults returned before the harness ran out of keys.
    returned = h.Run([&] { exams::ShowResults(h.app, file, record); });
    return *this;
  }
};

TEST(ShowResults, HeaderAndComparisonCells) {
  Shown s(Record("CQ CQ DE TEST", "CQ CQ DE TEXT"), "");
  s.file = "T1.MRR";
  s.Show();
  Harness& h = s.h;
  // The "Test by" line sits on row 6 with the candidate name padded to a fixed width, the same as
  // in the printed header.
  EXPECT_EQ(h.Text(6, 2, 79), "Test by: CAND" + std::string(36, ' ') + " Date: 12-12-2026 Time: 10:00")
      << h.Dump();
  EXPECT_EQ(h.Text(7, 1, 77), kFileLine);
  EXPECT_EQ(h.Text(9, 2, 7), "Line #");
  EXPECT_EQ(h.Text(9, 10, 22), "CQ CQ DE TEST");
  EXPECT_EQ(h.Text(10, 10, 22), "CQ CQ DE TEXT");
  // Test cells 0 on 7, right answers 0 on promptBack, the wrong one 15 on 5.
  EXPECT_EQ(h.Fore(9, 10), 0);
  EXPECT_EQ(h.Back(9, 10), 7);
  EXPECT_EQ(h.Fore(10, 10), 0);
  EXPECT_EQ(h.Back(10, 10), 3);
  EXPECT_EQ(h.Fore(10, 21), 15);
  EXPECT_EQ(h.Back(10, 21), 5);
  // Past the end of both texts: blocks in 1 on screenBack.
  EXPECT_EQ(h.CellAt(9, 23).ch, 219);
  EXPECT_EQ(h.Fore(10, 69), 1);
  EXPECT_EQ(h.Back(10, 69), 1);
  EXPECT_EQ(h.Text(9, 71, 78), "  Test  ");
  EXPECT_EQ(h.Text(10, 71, 78), " Answer ");
  EXPECT_EQ(h.Text(11, 71, 78), " Error! ");
  EXPECT_EQ(h.Back(11, 71), 5);
  // The short test fills two rows; nothing is drawn below them.
  EXPECT_EQ(h.Text(11, 10, 69), std::string(60, ' '));
}

TEST(ShowResults, TotalTimeField) {
  const std::pair<float, std::string> cases[] = {
      {65, " 1: 5"}, {0, " 0: 0"}, {59.6f, " 1: 0"}, {3600, "60: 0"}};
  for (const auto& [seconds, shown] : cases) {
    Shown s(Record("E", "E", seconds), "");
    s.Show();
    EXPECT_EQ(s.h.Text(7, 57, 61), shown) << seconds;
  }
}

TEST(ShowResults, ShortAnswerIsPaddedAndMarked) {
  Shown s(Record(std::string(60, 'A'), ""), "");
  s.Show();
  Harness& h = s.h;
  // ShowResults pads the passed record in place. The 60-symbol empty answer becomes 60 kPad
  // symbols, drawn 5 on 3.
  EXPECT_EQ(s.record.answer, std::string(60, kPad));
  for (int col = 10; col <= 69; ++col) {
    ASSERT_EQ(h.CellAt(10, col).ch, 176) << col;
    ASSERT_EQ(h.Fore(10, col), 5) << col;
    ASSERT_EQ(h.Back(10, col), 3) << col;
  }
}

TEST(ShowResults, AnswerLongerThanTestIsShownInErrorColours) {
  Shown s(Record("ABC", "ABCDE"), "");
  s.Show();
  Harness& h = s.h;
  // The answer runs to column 14 and then a kBlock begins. D and E at columns 13–14 get the error
  // background 5. On the test row, column 13 already shows a block because the test has ended.
  EXPECT_EQ(h.Text(10, 10, 15), std::string("ABCDE") + kBlock);
  EXPECT_EQ(h.Back(10, 12), 3);
  EXPECT_EQ(h.Back(10, 13), 5);
  EXPECT_EQ(h.Back(10, 14), 5);
  EXPECT_EQ(h.CellAt(9, 13).ch, 219);
}

TEST(ShowResults, LineBreaksAndMarkerCells) {
  Shown s(Record("AB\rC", std::string("AB\rC") + static_cast<char>(174)), "");
  s.Show();
  Harness& h = s.h;
  // A carriage return in the test is drawn as a visible cell (character 20) in emphasis colours,
  // not as a line break. The extra answer symbol 174 is shown as it is, at column 14.
  EXPECT_EQ(h.CellAt(9, 12).ch, 20);
  EXPECT_EQ(h.Fore(9, 12), 4);  // emphasisFore
  EXPECT_EQ(h.Back(9, 12), 3);
  EXPECT_EQ(h.CellAt(10, 14).ch, 174);
  EXPECT_EQ(h.Text(10, 15, 69), std::string(55, ' '));
  EXPECT_EQ(h.Back(10, 69), 3);
}

TEST(ShowResults, HundredTwentySymbolsStopAfterRowFifteen) {
  const std::string test = Slices(120);
  Shown s(Record(test, test), "");
  s.Show();
  Harness& h = s.h;
  // 120 symbols make two slices on rows 9–12. Rows 13–15 are block-filled up to row 15, and row 16
  // is left blank.
  EXPECT_EQ(h.Text(9, 10, 69), test.substr(0, 60));
  EXPECT_EQ(h.Text(10, 10, 69), test.substr(0, 60));
  EXPECT_EQ(h.Text(11, 10, 69), test.substr(60, 60));
  EXPECT_EQ(h.Text(12, 10, 69), test.substr(60, 60));
  for (int row = 13; row <= 15; ++row) EXPECT_EQ(h.Text(row, 10, 69), std::string(60, kBlock)) << row;
  EXPECT_EQ(h.Text(16, 10, 69), std::string(60, ' '));
}

TEST(ShowResults, ScrollsByPairsWithinLimits) {
  const std::string test = Slices(1200);  // 20 slices, 40 display rows
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    char firstSlice;  // the slice shown on row 9
  };
  // Scrolling moves by row pairs, one slice at a time. Down shows slice B, and Up at the top stays
  // on A. PageDown moves seven slices (A to H). Three PageDowns stop at the last top row of 40 −
  // 14 = 26, which is the 14th slice, N.
  const Case cases[] = {
      {{kDown}, 'B'},
      {{kDown, kUp}, 'A'},
      {{kUp}, 'A'},
      {{kPageDown}, 'H'},
      {{kPageDown, kPageDown, kPageDown}, 'N'},  // topPair 26 = rows - 14
      {{kPageDown, kPageDown, kDown}, 'N'},
      {{kPageDown, kPageUp, kPageUp}, 'A'},
  };
  for (const auto& c : cases) {
    Shown s(Record(test, test), "");
    for (const auto& key : c.keys) s.Press(key);
    s.Show();
    // Row 9 column 10 holds the first symbol of the top slice, which identifies the scroll
    // position. The "Line #" label stays in place while scrolling.
    EXPECT_EQ(s.h.CellAt(9, 10).ch, static_cast<unsigned char>(c.firstSlice)) << c.keys.size();
    EXPECT_EQ(s.h.Text(9, 2, 7), "Line #");
  }
  // Labels on every fifth slice, on both rows of its pair.
  Shown s(Record(test, test), "");
  // After one Down the top slice is the second one. Rows 15–16 then hold the fifth slice, which
  // carries the label " 5" on both rows. Row 17 is the sixth slice and has no label.
  s.Press(kDown).Show();
  EXPECT_EQ(s.h.Text(15, 2, 3), " 5");
  EXPECT_EQ(s.h.Text(16, 2, 3), " 5");
  EXPECT_EQ(s.h.Text(17, 2, 7), "      ");
}

TEST(ShowResults, EscReturnsWithTheWholeScreenAsPrintArea) {
  Shown s(Record("ABC", "ABC"), "");
  // Esc makes ShowResults return. It leaves the print area set to the whole screen, rows 1–25.
  s.Press(kEsc).Show();
  EXPECT_TRUE(s.returned);
  EXPECT_EQ(s.h.screen.AreaTop(), 1);
  EXPECT_EQ(s.h.screen.AreaBottom(), 25);
}

TEST(ShowResults, ResultsWindowScores) {
  struct Case {
    exams::ResultRecord record;
    std::vector<std::pair<int, std::string>> rows;  // row, text from column 15
  };
  const Case cases[] = {
      {Record(std::string(420, 'E'), std::string(400, 'E')),
       {{11, "Score:  95.2%"}, {13, "Errors: 20 out of 420 symbols."}}},
      {LongRecord(),
       {{11, "Results Block #1  100.0%  Results Block #2   50.0%"},
        {12, "Results Block #3  100.0%  Results Block #4   50.0%"},
        {13, "Results Block #5  100.0%  Results Block #6   50.0%"}}},
      {Record("", "ABC"), {{11, "No test text: no score."}}},
  };
  for (const auto& c : cases) {
    // "R" opens the score window. No further key is queued, so ShowResults is still waiting when
    // these rows are read.
    Shown s(c.record, "R");
    s.Show();  // waits in the window
    EXPECT_NE(s.h.RowText(9).find(" Results "), std::string::npos) << s.h.Dump();
    for (const auto& [row, text] : c.rows)
      EXPECT_EQ(s.h.Text(row, 15, 14 + static_cast<int>(text.size())), text);
    EXPECT_EQ(s.h.Text(15, 32, 64), "Press <ANY_KEY> to continue . . .");
  }
}

TEST(ShowResults, ResultsWindowIsTakenAwayAgain) {
  Shown plain(Record("CQ CQ", "CQ CX"), "");
  plain.Show();
  // "R" opens the window and "x", as any key, closes it. Rows 3–25 must then match a screen where
  // the window was never opened, so the window restores what it covered.
  Shown windowed(Record("CQ CQ", "CQ CX"), "Rx");
  windowed.Show();
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(windowed.h.RowText(row), plain.h.RowText(row)) << row;
}

TEST(ShowResults, PrintsTheReportAsOneJob) {
  // "P" asks to print and "Y" confirms. The answer "CQ CQ" is padded to the test's 13 symbols with
  // eight kPad symbols before the report is built.
  Shown s(Record("CQ CQ DE TEST", "CQ CQ"), "PY");
  s.file = "T1.MRR";
  s.Show();
  Harness& h = s.h;
  EXPECT_EQ(h.Text(13, 15, 52), "Printing . . .Done" + std::string(20, ' ')) << h.Dump();
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  // The report carries the padded answer.
  EXPECT_EQ(h.printer.jobs[0],
            exams::BuildReport("T1.MRR", Record("CQ CQ DE TEST", "CQ CQ" + std::string(8, kPad)),
                               core::VideoText(h.app.settings.codeBars)));
}

TEST(ShowResults, PrintDialogAnswers) {
  struct Case {
    const char* name;
    ErrorNumber failure;
    std::string keys;
    std::string row13;  // from column 15
    bool returned;
  };
  // Keys per case: lowercase p/n declines and Esc leaves. Device fault and out of paper ask at
  // once. "YYN" retries once, fails again and gives up. Other failures are retried before asking.
  // At the question, keys other than Y or N are ignored, so ShowResults keeps waiting.
  const Case cases[] = {
      {"declined", ErrorNumber::kNoError, "pn\x1b", "", true},
      {"fault asks", ErrorNumber::kDeviceFault, "PY", "Printer error! Is it corrected?  <Y>_<N>?", false},
      {"out of paper asks", ErrorNumber::kOutOfPaper, "PY", "Printer error! Is it corrected?  <Y>_<N>?",
       false},
      {"fault given up", ErrorNumber::kDeviceFault, "PYYN\x1b", "", true},
      {"other failures are retried, then asked", ErrorNumber::kDeviceIoError, "PY",
       "Printer error! Is it corrected?  <Y>_<N>?", false},
      {"other keys are ignored at the question", ErrorNumber::kNoError, "PxQ", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shown s(Record("ABC", "ABC"), c.keys);
    // Each case's printer fails with the given error, or succeeds when kNoError is given. Under
    // every one of these key scripts no job is completed.
    s.h.printer.failure = c.failure;
    s.Show();
    EXPECT_EQ(s.returned, c.returned);
    // No case completes a job: each one declines, fails or stops at the question.
    EXPECT_TRUE(s.h.printer.jobs.empty());
    if (!c.row13.empty()) {
      EXPECT_EQ(s.h.Text(13, 15, 14 + static_cast<int>(c.row13.size())), c.row13);
    }
    if (c.returned) {
      // Once ShowResults returns, the printing prompt is gone from row 13.
      EXPECT_EQ(s.h.RowText(13).find("Printer"), std::string::npos);
    }
  }
}

// A printer that passes the check but loses the job.
class LosingPrinter : public platform::Printer {
 public:
  // Check reports success and Submit always fails, so the failure shows up only after the job is
  // handed over.
  ErrorNumber Check() override { return ErrorNumber::kNoError; }
  ErrorNumber Submit(std::string_view) override {
    ++submitted;
    return ErrorNumber::kDeviceIoError;
  }
  std::string FailureReason() const override { return "CUPS: Destination \"q1\" is not accepting jobs."; }
  int submitted = 0;
};

TEST(ShowResults, LostJobIsNotReportedAsDone) {
  Harness h;
  LosingPrinter printer;
  // The app is built on the harness's devices except for the printer. The tables and colours are
  // copied in so the screen draws as it does in the other tests.
  core::App app(core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, printer, h.Dir()});
  app.tables = h.app.tables;
  app.colours = h.app.colours;
  h.Type("PY");
  std::optional<std::string> file;
  exams::ResultRecord record = Record("ABC", "ABC");
  // The false result means ShowResults is still waiting after "PY". The job was submitted once and
  // not retried.
  EXPECT_FALSE(h.Run([&] { exams::ShowResults(app, file, record); }));
  EXPECT_EQ(printer.submitted, 1);
  EXPECT_EQ(h.Text(13, 15, 54), "Printing . . .Printer error: not printed");
  EXPECT_EQ(h.RowText(13).find("Done"), std::string::npos);
  // The printer's failure reason appears on row 25 with a space on each side. Row 13 reports that
  // nothing was printed instead of "Done".
  EXPECT_EQ(h.Text(25, 10, 56), " CUPS: Destination \"q1\" is not accepting jobs. ");
}

}  // namespace
