#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "exams/tests.h"
#include "platform/keyboard.h"
#include "support/harness.h"
#include "support/peak_memory.h"

namespace {

using testing_support::Harness;
namespace keys = platform::keys;

// Runs the service; the keys usually run dry at the test's Auto Speed question.
bool RunExams(Harness& h, exams::TestPaper& paper) {
  return h.Run([&] { exams::ExamsFromFiles(h.app, paper); });
}
bool RunExams(Harness& h) {
  exams::TestPaper paper;
  return RunExams(h, paper);
}

bool NothingSent(const Harness& h) {
  return std::none_of(h.sound.events.begin(), h.sound.events.end(), [](const testing_support::SoundEvent& e) {
    return e.kind == testing_support::SoundEvent::kTone;
  });
}

// The only practice file in the directory is chosen with Enter.
struct FileCase {
  const char* name;
  std::string bytes;
  std::string spacesKey;
  std::string testText;
};

TEST(ExamsFromFiles, ReadsTheFileIntoTheTestText) {
  const FileCase cases[] = {
      {"lines joined by one blank", "CQ CQ\r\nDE ABC\r\n", "x", "CQ CQ DE ABC"},
      {"lower case sent in upper case", "cq de abc\r", "x", "CQ DE ABC"},
      {"last line without a line end", "AB\rCD", "x", "AB CD"},
      {"blank after every symbol", "AB C\r\n", "i", "A B   C"},
  };
  for (const FileCase& c : cases) {
    Harness h;
    h.WriteFile("TEST1.MOR", c.bytes);
    h.Press(keys::kEnter).Type("n").Type(c.spacesKey);
    exams::TestPaper paper;
    EXPECT_FALSE(RunExams(h, paper)) << c.name;
    EXPECT_EQ(paper.text, c.testText) << c.name << "\n" << h.Dump();
    EXPECT_EQ(h.Text(22, 10, 25), "File:- TEST1.MOR") << c.name;
  }
}

// The file is read, joined and normalised once each, and its length in dits
// added up a character at a time: memory stays within a few times the file.
TEST(ExamsFromFiles, ALargeFileIsReadAndTimedWithinBoundedMemory) {
  constexpr std::size_t kBytes = std::size_t{2} << 20;
  std::string bytes;
  bytes.reserve(kBytes);
  while (bytes.size() < kBytes) bytes += "EEEEE EEEEE EEEEE EEEEE EEEEE EEEEE EEEEE EEEEE EEEEE EEEEE\r\n";
  Harness h;
  h.WriteFile("BIG.MOR", bytes);
  bytes = std::string();
  h.Press(keys::kEnter).Type("n").Type("x");
  const testing_support::PeakMemory peak = testing_support::MeasurePeakMemory(
      [&] {
        RunExams(h);
        // The keys ran dry at Auto Speed, once the text's length was known.
        if (h.Text(9, 19, 44) != "This test estimated time: ") throw std::runtime_error("no estimate");
      },
      testing_support::FileMemoryLimit(kBytes));
  if (!peak.measured) GTEST_SKIP() << peak.why;
  EXPECT_TRUE(peak.withinLimit) << peak.why << ": " << peak.bytes << " bytes";
}

// Nothing of an earlier test is sent or saved with this one, but its
// candidate: a test from a file asks no name and goes under the last one.
TEST(ExamsFromFiles, EachTestStartsOnAFreshPaperUnderTheLastCandidate) {
  Harness h;
  h.WriteFile("TEST1.MOR", "EE\r\n");
  h.Press(keys::kEnter).Type("n").Type("x");
  h.app.candidateName = "LAST";
  exams::TestPaper paper{"OLD TEXT", "EARLIER", "OLD.MRR"};
  EXPECT_FALSE(RunExams(h, paper));
  EXPECT_EQ(paper.text, "EE");
  EXPECT_EQ(paper.candidate, "LAST");
  EXPECT_EQ(paper.resultFileName, "");
}

TEST(ExamsFromFiles, EscapeAtChangesOnlyDeclinesThem) {
  Harness h;
  h.WriteFile("TEST1.MOR", "EE\r\n");
  h.Press(keys::kEnter).Press(keys::kEsc);
  EXPECT_FALSE(RunExams(h));
  EXPECT_EQ(h.Text(8, 10, 35), "<I>nsert Spaces? Press <I>") << h.Dump();
}

TEST(ExamsFromFiles, SpacedTextShowsItsSettingsLine) {
  Harness h;
  h.app.settings.wpm = 18;
  h.WriteFile("TEST1.MOR", "EE\r\n");
  h.Press(keys::kEnter).Type("n").Type("I");
  exams::TestPaper paper;
  EXPECT_FALSE(RunExams(h, paper));
  EXPECT_EQ(paper.text, "E E");
  const std::string line = "WPM =  18  + spaces: Tone =  550  : Video = OFF";
  EXPECT_EQ(h.RowText(6).substr(16, line.size()), line) << h.Dump();
}

TEST(ExamsFromFiles, MissingFileIsReportedAndTheServiceEnds) {
  Harness h;
  h.Type("t").Type("nofile").Press(keys::kEnter).Type(" ");
  EXPECT_TRUE(RunExams(h));
  EXPECT_EQ(h.Text(8, 10, 30), "NOFILE.MOR not found.") << h.Dump();
  EXPECT_TRUE(NothingSent(h));
}

TEST(ExamsFromFiles, FileWithNothingToSendIsRefused) {
  for (const char* bytes : {"", "\r\n  \r\n"}) {
    Harness h;
    h.WriteFile("EMPTY.MOR", bytes);
    h.Press(keys::kEnter);
    EXPECT_FALSE(RunExams(h));
    EXPECT_NE(h.RowText(25).find("The file is empty: nothing to send."), std::string::npos) << h.Dump();

    // After the message the choice comes back; Esc there leaves.
    Harness back;
    back.WriteFile("EMPTY.MOR", bytes);
    back.Press(keys::kEnter).Type(" ").Press(keys::kEsc);
    EXPECT_TRUE(back.Run([&] { exams::ExamsFromFiles(back.app); })) << back.Dump();
    EXPECT_TRUE(NothingSent(back));
  }
}

TEST(ExamsFromFiles, RefusedNameGoesBackToTheChoice) {
  Harness h;
  h.WriteFile("TEST1.MOR", "EE\r\n");
  h.Type("t").Type("a-b").Press(keys::kEnter).Type(" ");  // refused, message
  h.Press(keys::kEnter).Type("n").Type("x");              // then the listed file
  exams::TestPaper paper;
  EXPECT_FALSE(RunExams(h, paper));
  EXPECT_EQ(paper.text, "EE") << h.Dump();
}

TEST(ExamsFromFiles, EscapeAtTheChoiceLeavesTheDisplayOff) {
  Harness h;
  h.app.settings.codeBars = true;
  h.Press(keys::kEsc);
  EXPECT_TRUE(RunExams(h));
  EXPECT_FALSE(h.app.settings.codeBars);
}

}  // namespace

namespace {

// The keys of one whole test pass, starting at a fake-clock time, in which
// nothing is typed and nothing saved. The pass discards keys waiting when
// sending begins, so the finishing Enter is due a second later; the keys
// after it wait in line behind it.
void ScriptQuietPass(Harness& h, double at) {
  h.PressAt(at, "n").PressAt(at, keys::kEnter).PressAt(at, keys::kEnter);
  h.PressAt(at + 1, keys::kEnter);  // finish typing
  h.Press(keys::kEsc, 3);           // leave the editor without saving
  h.Press(keys::kEsc);              // leave the results
}

int Tones(const Harness& h) {
  return static_cast<int>(std::count_if(h.sound.events.begin(), h.sound.events.end(), [](const auto& e) {
    return e.kind == testing_support::SoundEvent::kTone;
  }));
}

TEST(ExamsFromFiles, RepeatSendsTheSameTextAgainThenRestoresTheDisplay) {
  Harness h;
  h.app.settings.codeBars = true;
  h.WriteFile("TEST1.MOR", "ee\r\n");
  h.Press(keys::kEnter).Type("n").Type("x");
  ScriptQuietPass(h, 0);
  h.Type(" Y");  // the space bar keeps the question waiting
  ScriptQuietPass(h, 2);
  h.Type("m");
  exams::TestPaper paper;
  ASSERT_TRUE(RunExams(h, paper)) << h.Dump();
  EXPECT_EQ(Tones(h), 4);  // E and E, twice
  EXPECT_EQ(paper.text, "EE");
  EXPECT_TRUE(h.app.settings.codeBars);
}

}  // namespace
