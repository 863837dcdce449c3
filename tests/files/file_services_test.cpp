/*
 * Drives the practice-file services (view, edit, print, delete and typing) through the harness.
 * Each test writes files, queues keystrokes, runs one service inside Harness::Run, and checks the
 * screen cells, the files left behind or the jobs the harness printer received. A false result
 * from Run means the service was still waiting for a key when the queue ran out. That lets a test
 * stop at a question or a More message and inspect the screen there. File text is shown from
 * column 5 of row 9, the caption sits on row 22 and messages appear on row 25.
 */
#include "files/file_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::ErrorNumber;
using platform::keys::kEnter;
using platform::keys::kEsc;
using testing_support::Harness;

bool View(Harness& h) {
  // Show mode only displays the text; the tests that need edit mode run it directly.
  return h.Run([&] { files::FileViewService(h.app, files::FileView::kShow); });
}

TEST(FileViewService, LinesOf75OrMoreTakeTwoRows) {
  // Each pair gives a line length and the row where the next line, B, appears. A row shows 75
  // characters, so 74 fits on row 9 and B follows on row 10. A line of 75 or more takes rows 9 and
  // 10 and pushes B to row 11.
  const std::vector<std::pair<std::size_t, int>> cases = {{74, 10}, {75, 11}, {80, 11}};
  for (const auto& [length, nextRow] : cases) {
    Harness h;
    h.WriteFile("LONG.MOR", std::string(length, 'A') + "\r\nB\r\n");
    h.Press(kEnter);
    EXPECT_FALSE(View(h));
    // Columns 5 to 80 are 76 cells: min(length, 75) A's followed by blanks, so a 74-character line
    // gives 74 A's and 2 blanks.
    EXPECT_EQ(h.Text(9, 5, 80), std::string(std::min<std::size_t>(length, 75), 'A') +
                                    std::string(75 - std::min<std::size_t>(length, 75) + 1, ' '));
    EXPECT_EQ(h.Text(nextRow, 5, 6), "B ") << length << "\n" << h.Dump();
    if (length >= 75) {
      // At exactly 75 the second row is blank; at 80 it holds the five remaining A's.
      EXPECT_EQ(h.Text(10, 5, 6), length == 75 ? "  " : "AA");
    }
  }
}

TEST(FileViewService, ShowsTheCaptionAndAnEmptyFileAsNothing) {
  Harness h;
  h.WriteFile("EMPTY.MOR", "");
  h.Press(kEnter);
  EXPECT_FALSE(View(h));
  EXPECT_EQ(h.Text(22, 11, 53), "EMPTY.MOR     contains the text above .... ");
  // An empty file leaves every text row from 7 to 21 blank.
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
}

TEST(FileViewService, LongTextIsPagedAboveTheCaption) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "LINE " + std::to_string(i) + "\r\n";
  Harness first;
  first.WriteFile("LONG.MOR", text);
  first.Press(kEnter);
  EXPECT_FALSE(View(first));  // waits at the "More" message
  EXPECT_EQ(first.Text(21, 5, 11), "LINE 13");
  EXPECT_NE(first.RowText(25).find("More to come."), std::string::npos);
  EXPECT_EQ(first.Text(22, 11, 47), "LONG.MOR      contains the text above");

  Harness second;
  second.WriteFile("LONG.MOR", text);
  second.Press(kEnter).Press(" ");
  EXPECT_FALSE(View(second));
  EXPECT_EQ(second.Text(9, 5, 11), "LINE 14");
  EXPECT_EQ(second.Text(15, 5, 11), "LINE 20");
  EXPECT_EQ(second.RowText(16), std::string(80, ' '));
}

TEST(FileViewService, EscapeAtMoreEndsALongView) {
  Harness h;
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "LINE " + std::to_string(i) + "\r\n";
  h.WriteFile("LONG.MOR", text);
  h.Press(kEnter).Press(kEsc).Press(kEsc);
  EXPECT_TRUE(View(h));
  EXPECT_EQ(h.Text(9, 5, 11), "LINE 1 ");
}

TEST(FileViewService, EscapeAtTheEndReturnsAndOtherKeysChooseAgain) {
  Harness h;
  h.WriteFile("A.MOR", "HELLO\r\n");
  // The blank at the end goes back to the choice, Enter picks A.MOR again, and Esc at the end of
  // the second view returns.
  h.Press(kEnter).Press(" ").Press(kEnter).Press(kEsc);
  EXPECT_TRUE(View(h));
  EXPECT_EQ(h.Text(9, 5, 9), "HELLO");
  EXPECT_NE(h.RowText(4).find("+++++ FILE VIEW SERVICE +++++"), std::string::npos);
}

TEST(FileViewService, MissingFileShowsNotFoundAndReturns) {
  Harness h;
  // "t" starts a typed name; the blank answers the not-found message.
  h.Type("tnofile").Press(kEnter).Press(" ");
  EXPECT_TRUE(View(h));
  EXPECT_EQ(h.RowText(22).substr(10, 11), "NOFILE.MOR ");
}

// A directory of a practice file's name is called a directory; a pipe, a
// device or a link out of the folder is no file to read at all.
TEST(FileViewService, ADirectoryIsCalledADirectoryOddFilesAreNotFound) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    // Makes the odd file at the given path. It returns false where this system or user cannot, and
    // that case is then skipped.
    std::function<bool(const fs::path& at)> plant;  // false: cannot here
    std::string message;
  } cases[] = {
      {"directory", [](const fs::path& at) { return fs::create_directory(at); },
       " You tried to read a directory "},
      {"named pipe", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0666) == 0; },
       " File not found, p"},
      {"device node",
       [](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; },
       " File not found, p"},
      {"symlink out of the folder",
       [](const fs::path& at) {
         // The link points at the system temporary directory, outside the harness folder.
         fs::create_directory_symlink(fs::temp_directory_path(), at);
         return true;
       },
       " File not found, p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    // Planting can fail, for example mknod for a device node usually needs privileges, and the
    // case is then skipped.
    if (!c.plant(h.Dir() / "ODD.MOR")) continue;
    h.Type("todd").Press(kEnter);
    EXPECT_FALSE(View(h));
    // Only the start of the message on row 25 from column 10 is compared. Run is false because the
    // message is still waiting for a key.
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.message.size())), c.message) << h.Dump();
  }
}

TEST(PracticeFileServices, FileOverTheReadCapIsCalledTooLargeNotMissing) {
  const std::vector<std::pair<std::string, std::function<void(core::App&)>>> services = {
      {"view", [](core::App& app) { files::FileViewService(app, files::FileView::kShow); }},
      {"edit", [](core::App& app) { files::FileViewService(app, files::FileView::kEdit); }},
      {"print", [](core::App& app) { files::FilePrintService(app); }},
  };
  for (const auto& [name, service] : services) {
    Harness h;
    h.WriteFile("HUGE.MOR", "");
    // resize_file grows the empty file to one byte over the read cap without the test writing any
    // content.
    std::filesystem::resize_file(h.Dir() / "HUGE.MOR", platform::FileSystem::kMaxReadBytes + 1);
    h.Press(kEnter).Press(" ");  // the file, then the message's key
    // A lambda cannot capture a structured binding before C++20, so the init-capture gives it the
    // name run.
    EXPECT_TRUE(h.Run([&, &run = service] { run(h.app); })) << name;
    EXPECT_EQ(h.Text(25, 10, 35), " File is too large to open") << name << "\n" << h.Dump();
    // The print service also stops before any job reaches the printer.
    EXPECT_TRUE(h.printer.jobs.empty()) << name;
  }
}

TEST(FileViewService, LeavesOnEscapeOrAnEmptyName) {
  for (const std::vector<testing_support::Keystrokes>& keys :
       {std::vector<testing_support::Keystrokes>{kEsc},
        std::vector<testing_support::Keystrokes>{kEnter, " "}}) {
    Harness h;
    for (const auto& key : keys) h.Press(key);
    EXPECT_TRUE(View(h));
  }
}

TEST(FileViewService, EditModeHandsTheLinesToTheEditor) {
  Harness h;
  // Lone carriage returns count as line breaks here, giving three lines.
  h.WriteFile("ABC.MOR", "A\rB\rC\r\n");
  h.Press(kEnter);
  EXPECT_FALSE(h.Run([&] { files::FileViewService(h.app, files::FileView::kEdit); }));
  // The editor shows each line break as its mark; the final one is dropped.
  EXPECT_EQ(h.Text(6, 10, 14),
            "A\x14"
            "B\x14"
            "C")
      << h.Dump();
  // Column 15, just after C, holds no mark, so the file's last line end is not kept as one.
  EXPECT_NE(h.Text(6, 15, 15), "\x14");
}

// Characters of a UTF-8 file that code page 437 lacks are edited as the
// square block; saving them asks first, and N goes back to the text.
TEST(FileViewService, SavingCharactersTheCodePageLacksAsksFirst) {
  using platform::keys::kDel;
  using platform::keys::kRight;
  // Euro, Greek lambda, Cyrillic zhe and an emoji have no form; the square
  // block itself has one.
  const std::string utf8 = "A\u20ac\u03bb\u0416\U0001F600\u25a0B\r\n";
  // The single byte, 254, that each character lacking a code page 437 form is edited and saved as.
  // The square block in the file maps to it as well.
  const std::string block(1, static_cast<char>(254));
  // The count is four, not five, because the square block has a form; only the euro, lambda, zhe
  // and emoji are counted.
  const std::string question = " 4 characters have no code page 437 form: save anyway? <Y>_<N>";
  struct Case {
    const char* what;
    std::string file;
    std::vector<testing_support::Keystrokes> keys;  // after choosing the file
    std::string asked;                              // row 25 from column 10 at the last key
    std::string saved;                              // the file afterwards
  };
  // After the file is chosen, Esc, Esc and Enter lead to the save, where the question waits. Y
  // writes the five non-ASCII characters as five block bytes, while N leaves the file as it was.
  // Deleting the euro, after Right steps past A, drops the count to 3. Deleting the only such
  // character means nothing is asked.
  const Case cases[] = {
      {"asked", utf8, {kEsc, kEsc, kEnter}, question, utf8},
      {"Y saves",
       utf8,
       {kEsc, kEsc, kEnter, "y", kEsc},
       "",
       "A" + block + block + block + block + block + "B\r\n"},
      {"N goes back to the text", utf8, {kEsc, kEsc, kEnter, "n"}, "", utf8},
      {"a deleted one is not counted",
       utf8,
       {kRight, kDel, kEsc, kEsc, kEnter},
       " 3 characters have no code page 437 form: save anyway? <Y>_<N>",
       utf8},
      {"none left, nothing asked", "A\u20acB\r\n", {kRight, kDel, kEsc, kEsc, kEnter, kEsc}, "", "AB\r\n"},
      {"plain text", "AB\r\n", {kEsc, kEsc, kEnter, kEsc}, "", "AB\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WriteFile("U.MOR", c.file);
    h.Press(kEnter);
    for (const auto& key : c.keys) h.Press(key);
    h.Run([&] { files::FileViewService(h.app, files::FileView::kEdit); });
    if (!c.asked.empty()) {
      EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.asked.size())), c.asked) << h.Dump();
      // The question's colours are checked as well as its text.
      EXPECT_EQ(h.Fore(25, 11), 14);
      EXPECT_EQ(h.Back(25, 11), 3);
    }
    EXPECT_EQ(h.ReadFile("U.MOR"), c.saved);
  }

  // N: the text is back in the editor as it was, the question gone.
  Harness h;
  h.WriteFile("U.MOR", utf8);
  h.Press(kEnter).Press(kEsc).Press(kEsc).Press(kEnter).Type("n");
  EXPECT_FALSE(h.Run([&] { files::FileViewService(h.app, files::FileView::kEdit); }));
  // After N the editor shows the text again with the block bytes in place, and neither the
  // finished screen nor the question remains.
  EXPECT_EQ(h.Text(6, 10, 17), "A" + block + block + block + block + block + "B\xae") << h.Dump();
  EXPECT_EQ(h.RowText(12).find("Finished"), std::string::npos);
  EXPECT_EQ(h.RowText(25).find("code page"), std::string::npos);
}

TEST(FileTypingService, ShowsItsInstructions) {
  Harness h;
  // With no keys queued the service is still waiting for typing, so Run is false.
  EXPECT_FALSE(h.Run([&] { files::FileTypingService(h.app); }));
  EXPECT_NE(h.RowText(4).find("+++++ FILE TYPING SERVICE +++++"), std::string::npos);
  EXPECT_EQ(h.Text(7, 10, 58), "end of file \xaf.  When complete, press <ESC> . . . ");
}

TEST(FileTypingService, SecuredSystemOpensWithTheSecuringPasswordThenSaves) {
  Harness h;
  h.app.systemSecured = true;
  h.app.securingPassword = "Secret1";
  // The keys are the typing, two Escs to finish, the securing password, then the file name.
  h.Type("ab").Press(kEsc, 2).Type("Secret1").Press(kEnter).Type("new").Press(kEnter);
  EXPECT_TRUE(h.Run([&] { files::FileTypingService(h.app); })) << h.Dump();
  EXPECT_FALSE(h.app.systemSecured);
  // The saved text is upper-cased and ends with a carriage return and line feed, and the service
  // has cleared systemSecured.
  EXPECT_EQ(h.ReadFile("NEW.MOR"), "AB\r\n");
}

// The heading the print service sends before the file's lines, carrying the file name LESSON1.MOR;
// its control bytes are compared as they stand.
const std::string kHeading =
    " \x0e         QUORVEL SOFTWARE\x14\r\n"
    "\n\r\n"
    "                ++++ TEST/EXAMINATION ON MORSE CODE PROGRAM ++++\r\n"
    "\n\r\n"
    "      File:- \x1bGLESSON1.MOR\x1bH\r\n"
    "\n\r\n";

TEST(FilePrintService, PrintsTheHeadingThenEachLineIndentedThenAFormFeed) {
  Harness h;
  // A CRLF, a lone CR and a lone LF each end one line.
  h.WriteFile("LESSON1.MOR", "CQ CQ\r\nde ve\rK\n");
  h.Press(kEnter).Type("y").Press(" ");
  EXPECT_TRUE(h.Run([&] { files::FilePrintService(h.app); }));
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  // Each line is printed with three leading blanks and a CRLF, its case kept, followed by a form
  // feed line.
  EXPECT_EQ(h.printer.jobs[0], kHeading + "   CQ CQ\r\n   de ve\r\n   K\r\n\x0c\r\n");
  EXPECT_EQ(h.Text(13, 15, 46), "Printing . . .Done              ");
}

TEST(FilePrintService, ALongFileGoesToThePrinterInPiecesThatMakeTheWholePrintout) {
  Harness h;
  std::string bytes;
  std::string lines;
  // The 40000 lines alternate between empty and CQ; an empty line still prints as three blanks and
  // a CRLF.
  for (int i = 0; i < 40000; ++i) {
    bytes += i % 2 == 0 ? "\n" : "CQ\r\n";
    lines += i % 2 == 0 ? "   \r\n" : "   CQ\r\n";
  }
  h.WriteFile("LESSON1.MOR", bytes);
  h.Press(kEnter).Type("y").Press(" ");
  EXPECT_TRUE(h.Run([&] { files::FilePrintService(h.app); }));
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  // pieces[0] counts the submissions that made up job 0. There are more than three, yet together
  // they equal the one whole printout.
  EXPECT_GT(h.printer.pieces[0], 3);
  EXPECT_TRUE(h.printer.jobs[0] == kHeading + lines + "\x0c\r\n");
}

TEST(FilePrintService, PrintsNothingWhenDeclinedOrNotReady) {
  struct Case {
    std::string name;
    ErrorNumber failure;
    std::vector<testing_support::Keystrokes> keys;
    std::string question;
  };
  // The declined case never agrees to print. In the other two, the harness printer reports the
  // failure and the printer error question appears. A Y there meets the same failure again, and N
  // ends the service with no job.
  const std::vector<Case> cases = {
      {"declined", ErrorNumber::kNoError, {kEnter, "x", "N"}, ""},
      {"fault",
       ErrorNumber::kDeviceFault,
       {kEnter, "Y", "Y", "N"},
       "Printer error! Is it corrected?  <Y>_<N>?"},
      {"other error",
       ErrorNumber::kPermissionDenied,
       {kEnter, "Y", "N"},
       "Printer error! Is it corrected?  <Y>_<N>?"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WriteFile("LESSON1.MOR", "CQ\r\n");
    h.printer.failure = c.failure;
    for (const auto& key : c.keys) h.Press(key);
    EXPECT_TRUE(h.Run([&] { files::FilePrintService(h.app); })) << c.name;
    EXPECT_TRUE(h.printer.jobs.empty()) << c.name;
    if (!c.question.empty()) {
      EXPECT_EQ(h.Text(13, 15, 55), c.question) << c.name;
    }
  }
}

TEST(FilePrintService, RefusedJobSaysPrinterErrorNotPrinted) {
  // The check print passes, the job itself is refused.
  class RefusingPrinter : public platform::Printer {
   public:
    // Check succeeds and Submit fails, so the error shows only after "Printing . . ." is on
    // screen.
    ErrorNumber Check() override { return ErrorNumber::kNoError; }
    ErrorNumber Submit(std::string_view) override { return ErrorNumber::kDeviceFault; }
  };
  Harness h;
  RefusingPrinter printer;
  // A separate App built from the harness devices but with this printer. Its tables and colours
  // are copied from the harness app so the screens match.
  core::App app(core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, printer, h.Dir()});
  app.tables = h.app.tables;
  app.colours = h.app.colours;
  h.WriteFile("LESSON1.MOR", "CQ\r\n");
  h.Press(kEnter).Type("y").Press(" ");
  EXPECT_TRUE(h.Run([&] { files::FilePrintService(app); }));
  // The error takes the place of "Done" on the same line.
  EXPECT_EQ(h.Text(13, 15, 54), "Printing . . .Printer error: not printed");
}

TEST(FilePrintService, MissingFileIsReportedAndNotPrinted) {
  Harness h;
  h.Type("tnofile").Press(kEnter).Press(" ");
  EXPECT_TRUE(h.Run([&] { files::FilePrintService(h.app); }));
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(FilePrintService, EscapeLeaves) {
  for (const bool print : {true, false}) {
    Harness h;
    h.WriteFile("OLD.MOR", "CQ\r\n");
    h.Press(kEsc);
    // Esc at the file choice ends either service without printing or deleting anything.
    EXPECT_TRUE(h.Run([&] {
      if (print) {
        files::FilePrintService(h.app);
      } else {
        files::FileDeleteService(h.app);
      }
    }));
    EXPECT_TRUE(h.printer.jobs.empty());
    EXPECT_TRUE(h.FileExists("OLD.MOR"));
  }
}

struct DeleteCase {
  std::string name;
  std::vector<testing_support::Keystrokes> keys;
  bool removed;
  std::string shown;  // row 22 from column 11
};

TEST(FileDeleteService, ReportsWhatHappenedToTheFile) {
  // Each case lists the keys from choosing the file to the final Esc. The missing case types the
  // name GONE, so Y has nothing to delete and LESSON1.MOR stays.
  const std::vector<DeleteCase> cases = {
      {"yes", {kEnter, "y", kEsc}, true, "LESSON1.MOR deleted."},
      {"no", {kEnter, "n", kEsc}, false, "LESSON1.MOR has NOT been deleted . . ."},
      {"missing", {"t", "gone", kEnter, "Y", kEsc}, false, "GONE.MOR not found."},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WriteFile("LESSON1.MOR", "CQ\r\n");
    for (const auto& key : c.keys) h.Press(key);
    EXPECT_TRUE(h.Run([&] { files::FileDeleteService(h.app); })) << c.name;
    EXPECT_EQ(h.FileExists("LESSON1.MOR"), !c.removed) << c.name;
    // One extra column is compared as a blank, so nothing follows the message.
    EXPECT_EQ(h.Text(22, 11, 10 + static_cast<int>(c.shown.size()) + 1), c.shown + " ") << c.name << "\n"
                                                                                        << h.Dump();
  }
}

TEST(FileDeleteService, AsksBeforeDeleting) {
  Harness h;
  h.WriteFile("LESSON1.MOR", "CQ\r\n");
  h.Press(kEnter);
  // Run is false because the service is waiting at its Y/N question.
  EXPECT_FALSE(h.Run([&] { files::FileDeleteService(h.app); }));
  EXPECT_EQ(h.Text(22, 10, 62), " Are you sure you want to delete LESSON1.MOR <Y>_<N>?");
  EXPECT_NE(
      (h.RowText(24) + h.RowText(25)).find("<Y>es to delete; <ANT_OTHER_KEY> key to retain the file . . ."),
      std::string::npos)
      << h.Dump();
}

TEST(FileDeleteService, SeveralFilesCanBeDeletedInARow) {
  Harness h;
  h.WriteFile("A.MOR", "");
  h.WriteFile("B.MOR", "");
  // After the first deletion the blank goes back to the choice, where Enter picks the next file.
  h.Press(kEnter).Type("Y").Press(" ").Press(kEnter).Type("Y").Press(kEsc);
  EXPECT_TRUE(h.Run([&] { files::FileDeleteService(h.app); }));
  EXPECT_FALSE(h.FileExists("A.MOR"));
  EXPECT_FALSE(h.FileExists("B.MOR"));
}

TEST(FileDeleteService, FileThatCannotBeRemovedIsNotReportedAsDeleted) {
  Harness h;
  // A directory of the name cannot be removed as a file, whoever runs the test.
  std::filesystem::create_directory(h.Dir() / "STUCK.MOR");
  // The entry inside keeps the directory from being empty.
  h.WriteFile("STUCK.MOR/inside", "x");
  h.Type("tstuck").Press(kEnter).Type("Y").Press(kEsc);
  EXPECT_TRUE(h.Run([&] { files::FileDeleteService(h.app); }));
  // The message reports that the name could not be deleted rather than that it was.
  EXPECT_EQ(h.Text(22, 11, 41), "STUCK.MOR could not be deleted.");
  EXPECT_TRUE(std::filesystem::exists(h.Dir() / "STUCK.MOR"));
}

TEST(FileDeleteService, WriteProtectedDirectoryKeepsTheFile) {
  // Root is not bound by directory permission bits, so the removal would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  Harness h;
  h.WriteFile("LOCKED.MOR", "CQ\r\n");
  ::chmod(h.Dir().c_str(), 0555);
  // With the directory write-protected by the chmod just above, the file's entry cannot be
  // unlinked.
  h.Press(kEnter).Type("Y").Press(kEsc);
  EXPECT_TRUE(h.Run([&] { files::FileDeleteService(h.app); }));
  ::chmod(h.Dir().c_str(), 0755);
  // Write permission was given back right after the run, before any check could end the test.
  EXPECT_TRUE(h.FileExists("LOCKED.MOR"));
  EXPECT_EQ(h.Text(22, 11, 42), "LOCKED.MOR could not be deleted.");
}

}  // namespace
