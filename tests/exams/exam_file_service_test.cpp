/*
 * Drives the exam file service through the test harness. The fixture writes one encoded result,
 * R1.MRR, naming an examiner, and registers examiner Ann with password alpha1; each test then
 * queues keys and runs the service. The path checked runs from the file chooser, to the file's
 * names loaded into the app, to the password check against the registered examiner, to the result
 * screen and the closing question that decides whether the system stays secured. Harness::Run
 * returns false while the service still waits for a key and true once it has returned, which is
 * how each test tells where the run stopped.
 */
#include "exams/exam_file_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "examiner/examiner.h"
#include "examiner/examiner_file.h"
#include "exams/result_file.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using testing_support::Harness;

// Shown on the password row, row 14 from column 21, whenever the password is refused, including
// when the examiner is not registered.
const std::string kRefused = "Examiner must open this File. <ESC> for Menu";

// Whether the screen shows text from row, col.
::testing::AssertionResult Shows(const Harness& h, int row, int col, const std::string& text) {
  // Text takes an inclusive last column, so the width is text.size(): checking "File requested:
  // R1.MRR" (22 characters) from column 21 reads columns 21 to 42.
  const std::string shown = h.Text(row, col, col + static_cast<int>(text.size()) - 1);
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " col " << col << " shows \"" << shown << "\"";
}

// A directory with one result protected by examiner "Ann" (password alpha1).
class ExamFiles : public ::testing::Test {
 protected:
  // Runs after the constructor, so a derived fixture that changes examinerInFile there has its
  // name written into R1.MRR.
  void SetUp() override {
    exams::ResultRecord r;
    r.candidate = "Carl";
    r.examiner = examinerInFile;
    r.date = "01-02-2026";
    r.time = "09:00:00";
    r.wpm = 13;
    r.seconds = 120;
    r.testText = "ABCDE";
    r.answer = "ABCDF";
    h.WriteFile("R1.MRR", exams::EncodeResultRecord(r));
    // Only Ann is registered, so a file naming anyone else has no password to match.
    ASSERT_TRUE(examiner::AddExaminerRecord(h.app, "Ann", "alpha1"));
  }

  bool Run() {
    return h.Run([&] { exams::ExamFileService(h.app); });
  }

  std::string examinerInFile = "Ann";
  Harness h;
};

TEST_F(ExamFiles, AsksTheExaminerNamedInTheFile) {
  h.Press(kEnter);  // the only file
  ASSERT_FALSE(Run());
  EXPECT_NE(h.RowText(4).find("+++++ EXAM FILE SERVICE +++++"), std::string::npos);
  EXPECT_TRUE(Shows(h, 11, 21, "File requested: R1.MRR"));
  EXPECT_TRUE(Shows(h, 12, 21, "File protected by: Ann"));
  EXPECT_TRUE(Shows(h, 14, 21, "Enter your password: "));
  EXPECT_EQ(h.Fore(11, 21), 14);
  EXPECT_EQ(h.Back(11, 21), 3);
  // The names are taken from the file before any password is typed.
  EXPECT_EQ(h.app.candidateName, "Carl");
  EXPECT_EQ(h.app.examinerName, "Ann");
}

TEST_F(ExamFiles, RightPasswordShowsTheResultAndTheClosingQuestionOpens) {
  h.app.settings.wpm = 30;
  // Enter picks the file, alpha1 answers the prompt, and Esc leaves the result screen for the
  // closing question.
  h.Press(kEnter).Type("alpha1").Press(kEnter).Press(kEsc);
  ASSERT_FALSE(Run());  // waiting at the closing question
  // A right password secures the system with that same password.
  EXPECT_TRUE(h.app.systemSecured);
  EXPECT_EQ(h.app.securingPassword, "alpha1");
  EXPECT_TRUE(Shows(h, 11, 17, "OPEN the system again? <Y>es_<N>o?"));
}

TEST_F(ExamFiles, AnyKeyButNAtTheClosingQuestionOpensTheSystem) {
  h.app.settings.wpm = 30;
  // The file's record says 13 wpm while the setting is 30.
  h.Press(kEnter).Type("alpha1").Press(kEnter).Press(kEsc).Type("x");
  ASSERT_TRUE(Run()) << h.Dump();
  EXPECT_FALSE(h.app.systemSecured);
  EXPECT_EQ(h.app.securingPassword, "");
  // A review shows the file's speed but does not adopt it.
  EXPECT_EQ(h.app.settings.wpm, 30);
  EXPECT_EQ(h.app.candidateName, "Carl");
  EXPECT_EQ(h.app.examinerName, "Ann");
  // The work area is set back to rows 3 to 23, and every one of those rows is left blank.
  EXPECT_EQ(h.screen.AreaTop(), 3);
  EXPECT_EQ(h.screen.AreaBottom(), 23);
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
}

TEST_F(ExamFiles, NAtTheClosingQuestionKeepsTheSystemSecured) {
  h.Press(kEnter).Type("alpha1").Press(kEnter).Press(kEsc).Type("n");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(h.app.systemSecured);
  EXPECT_EQ(h.app.securingPassword, "alpha1");
}

TEST_F(ExamFiles, SecuredSystemShowsTheFileWithoutAPassword) {
  // Already secured with another password, so no prompt appears: Enter picks the file, Esc passes
  // the result, and N answers the closing question.
  h.app.systemSecured = true;
  h.app.securingPassword = "other1";
  h.Press(kEnter).Press(kEsc).Type("N");
  ASSERT_TRUE(Run());
  // Had a password been asked, Esc would have ended the service there and N would still be queued.
  EXPECT_EQ(h.keyboard.Pending(), 0u);
  EXPECT_TRUE(h.app.systemSecured);
  EXPECT_EQ(h.app.securingPassword, "other1");
}

TEST_F(ExamFiles, WrongOrEmptyPasswordIsRefused) {
  // The same harness serves both passwords, and each pass ends with Esc at the refusal, which ends
  // the service.
  for (const std::string& typed : {std::string("alpha2"), std::string()}) {
    h.Press(kEnter).Type(typed).Press(kEnter);
    ASSERT_FALSE(Run());
    EXPECT_TRUE(Shows(h, 14, 21, kRefused)) << typed;
    EXPECT_FALSE(h.app.systemSecured);
    h.Press(kEsc);
    ASSERT_TRUE(Run());
  }
}

TEST_F(ExamFiles, AnyOtherKeyAfterARefusalChoosesAgain) {
  h.Press(kEnter).Type("alpha2").Press(kEnter).Type("x");  // refused, choose again
  h.Press(kEsc);                                           // Esc at the chooser
  ASSERT_TRUE(Run());
  // An empty queue shows that x went back to the chooser and that Esc there ended the service.
  EXPECT_EQ(h.keyboard.Pending(), 0u);
  EXPECT_FALSE(h.app.systemSecured);
}

TEST_F(ExamFiles, TypedNameOfNoFileSaysNotFound) {
  h.Type("tnofile").Press(kEnter);
  ASSERT_FALSE(Run());  // waits at the message
  // The message sits on row 25 from column 10 and waits for a key.
  EXPECT_TRUE(Shows(h, 25, 10, " File not found"));
}

TEST_F(ExamFiles, AfterNotFoundTheChooserComesBack) {
  h.Type("tnofile").Press(kEnter).Press(" ");  // the name, then the message's key
  h.Type("tr1").Press(kEnter);                 // then the file that is there
  ASSERT_FALSE(Run());
  EXPECT_TRUE(Shows(h, 11, 21, "File requested: R1.MRR"));
}

// A typed name the name check refuses, or a result file over the read cap:
// one message, then the chooser again, where Esc leaves.
TEST_F(ExamFiles, RefusedOrTooLargeFileGetsItsOwnMessageThenTheChooser) {
  const struct {
    const char* what;
    const char* typed;
    std::string message;
  } cases[] = {
      {"refused name", "a-b", " Oddball character, press <ANY KEY> to continue . . . "},
      {"too large", "big", " File is too large to open, press <ANY KEY> to continue . . . "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh harness with BIG.MRR one byte over the read cap; "a-b" carries the
    // '-' that makes the name check refuse it.
    Harness big;
    big.WriteFile("BIG.MRR", "");
    std::filesystem::resize_file(big.Dir() / "BIG.MRR", platform::FileSystem::kMaxReadBytes + 1);
    big.Type("t").Type(c.typed).Press(kEnter);
    ASSERT_FALSE(big.Run([&] { exams::ExamFileService(big.app); }));
    EXPECT_TRUE(Shows(big, 25, 10, c.message)) << big.Dump();

    big.Type("x").Press(kEsc);  // past the message; Esc at the chooser
    ASSERT_TRUE(big.Run([&] { exams::ExamFileService(big.app); })) << big.Dump();
    // An empty queue shows that x went past the message and Esc reached the chooser.
    EXPECT_EQ(big.keyboard.Pending(), 0u);
  }
}

TEST_F(ExamFiles, EscAtThePasswordEndsTheService) {
  h.Press(kEnter).Press(kEsc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(h.keyboard.Pending(), 0u);
  // Esc at the prompt leaves without securing the system.
  EXPECT_FALSE(h.app.systemSecured);
}

class UnknownExaminer : public ExamFiles {
 public:
  // Set in the constructor so that SetUp writes "Unknown" into R1.MRR while only Ann is
  // registered.
  UnknownExaminer() { examinerInFile = "Unknown"; }
};

TEST_F(UnknownExaminer, FileOfAnUnregisteredExaminerCannotBeOpened) {
  h.Press(kEnter).Type("alpha1").Press(kEnter).Type("k");  // the not-recognized message's key
  ASSERT_FALSE(Run());
  // The not-recognized message on row 16 and the refusal on row 14 are both on screen while the
  // service waits after k.
  EXPECT_TRUE(Shows(h, 16, 10, "Name not recognized: <ANY_KEY> to exit"));
  EXPECT_TRUE(Shows(h, 14, 21, kRefused));
  EXPECT_FALSE(h.app.systemSecured);
}

}  // namespace
