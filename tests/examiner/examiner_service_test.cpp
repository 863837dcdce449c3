/*
 * Drives the Examiner dialogs (NewPassword, SecureSystem, OpenSystem) through a Harness that
 * queues keystrokes, runs a dialog until it ends or runs out of keys, and then exposes the screen,
 * the App's lock state and the files in its own folder. Registration appends 256-byte records to
 * MORSE.DAT, which the tests read back as raw bytes and split into names with
 * examiner::RecordName. The lock lives only in app.systemSecured and app.securingPassword, set by
 * SecureSystem and cleared by OpenSystem. Below the dialogs, BuildExaminerRecord, FindExaminer,
 * PasswordMatches, LoadExaminerFile and AddExaminerRecord are called directly to cover damaged
 * files and non-regular files at the data file's name. The hashing cost comes from
 * app.passwordHashCost; only the last test of the first namespace raises it to kInteractive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "examiner/examiner.h"
#include "examiner/examiner_file.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using testing_support::Harness;

// Name of the examiner data file inside the harness folder; the dialogs use it, and the tests
// read, write and stat it there.
const std::string kFile = "MORSE.DAT";

using Dialog = void (*)(core::App&);

// Runs one dialog of the Examiner menu; true when it ended by itself.
bool RunDialog(Harness& h, Dialog dialog) {
  // h.Run reports whether the callable finished; a dialog still waiting for a key the queue no
  // longer holds makes it false, which some tests use to stop at a question.
  return h.Run([&] { dialog(h.app); });
}

// Whether the screen shows text from row, col.
::testing::AssertionResult Shows(const Harness& h, int row, int col, const std::string& text) {
  // Text takes an inclusive column range, so the last column is col + size - 1; "Ann" at column 10
  // reads columns 10 to 12.
  const std::string shown = h.Text(row, col, col + static_cast<int>(text.size()) - 1);
  if (shown == text) return ::testing::AssertionSuccess();
  // The failure message carries what the screen really shows there, so a misplaced or misspelt
  // prompt can be seen at once.
  return ::testing::AssertionFailure() << "row " << row << " col " << col << " shows \"" << shown << "\"";
}

// Name, password and confirmation of a new examiner.
void Register(Harness& h, const std::string& name, const std::string& password) {
  // Keys are queued before the dialog runs: name, Enter, password, Enter, the same password as
  // confirmation, Enter. An ASSERT failing here only leaves this helper, so callers go on after a
  // failed registration and fail on their own checks.
  h.Type(name).Press(kEnter).Type(password).Press(kEnter).Type(password).Press(kEnter);
  ASSERT_TRUE(RunDialog(h, examiner::NewPassword)) << h.Dump();
}

std::vector<std::string> Names(const std::string& bytes) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at + examiner::kRecordBytes <= bytes.size(); at += examiner::kRecordBytes) {
    auto name = examiner::RecordName(std::string_view(bytes).substr(at, examiner::kRecordBytes));
    names.push_back(name ? *name : "<none>");
  }
  return names;
}

// Whether text occurs in bytes with every byte shifted by the same amount.
bool OccursShifted(const std::string& bytes, const std::string& text) {
  // Tries every additive shift modulo 256, with shift 0 as the plain search; & 0xFF wraps bytes
  // past 255, so shift 1 turns "Ab" into "Bc" and byte 255 into 0.
  for (int shift = 0; shift < 256; ++shift) {
    std::string shifted;
    for (char c : text) shifted.push_back(static_cast<char>((static_cast<unsigned char>(c) + shift) & 0xFF));
    if (bytes.find(shifted) != std::string::npos) return true;
  }
  return false;
}

TEST(ExaminerService, RegistersANewExaminer) {
  Harness h;
  Register(h, "Mary Smith", "Pa55word");
  EXPECT_NE(h.RowText(4).find("+++++ Set Password +++++"), std::string::npos);
  EXPECT_TRUE(Shows(h, 6, 8, "System SECURED is required for unmonitored tests and for reviewing past"));
  EXPECT_TRUE(Shows(h, 12, 5, "PASSWORDS: may be any combination of max 8 upper/lower alpha-numerics."));
  EXPECT_TRUE(Shows(h, 15, 10, "Your (Examiner's) name: Mary Smith"));
  EXPECT_TRUE(Shows(h, 17, 19, "Your Password: ********"));
  EXPECT_TRUE(Shows(h, 18, 11, "Confirm your Password: ********"));

  // One registration in an empty folder gives exactly one record of 256 bytes.
  const std::string bytes = h.ReadFile(kFile);
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 254);
  EXPECT_EQ(bytes[1], '\0');
  EXPECT_EQ(Names(bytes), std::vector<std::string>{"Mary Smith"});
  // Registering records the examiner's name in the App but does not secure the system.
  EXPECT_FALSE(h.app.systemSecured);
  EXPECT_EQ(h.app.examinerName, "Mary Smith");

  // The new file is owner read/write only; the mask drops the file-type bits that stat puts in
  // st_mode.
  struct stat info {};
  ASSERT_EQ(::stat((h.Dir() / kFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ExaminerService, TheStoredRecordHoldsNoRecoverablePassword) {
  Harness h;
  const std::string password = "Zq7#kLm2";
  Register(h, "Examiner", password);
  const std::string bytes = h.ReadFile(kFile);
  // The search does find scrambled text: the name is stored shifted.
  EXPECT_TRUE(OccursShifted(bytes, "Examiner"));
  // The password must appear neither as typed nor under any byte shift, forwards or reversed.
  EXPECT_FALSE(OccursShifted(bytes, password));
  std::string reversed(password.rbegin(), password.rend());
  EXPECT_FALSE(OccursShifted(bytes, reversed));
  // Two registrations of the same password keep different salts.
  Harness h2;
  Register(h2, "Examiner", password);
  const std::string other = h2.ReadFile(kFile);
  // Both records come from identical inputs, so any difference in this byte range comes from the
  // registration itself.
  EXPECT_NE(bytes.substr(183, 66), other.substr(183, 66));
}

TEST(ExaminerService, RegisteredExaminerCanSecureFromNewPassword) {
  Harness h;
  Register(h, "Ann", "alpha1");
  const std::string before = h.ReadFile(kFile);
  // Name, Enter, then "y" to the check question, the password, and "y" to the secure question.
  h.Type("Ann").Press(kEnter).Type("y").Type("alpha1").Press(kEnter).Type("y");
  ASSERT_TRUE(RunDialog(h, examiner::NewPassword)) << h.Dump();
  EXPECT_TRUE(h.app.systemSecured);
  EXPECT_EQ(h.app.securingPassword, "alpha1");
  EXPECT_TRUE(Shows(h, 17, 10, "SECURE the system now? <Y>es_<N>o?"));
  EXPECT_TRUE(Shows(h, 12, 8, "Examiner: after you SECURE the system, you must set up the test to the"));
  // The lock is never written, and the stored password is never replaced.
  EXPECT_EQ(h.ReadFile(kFile), before);
}

TEST(ExaminerService, CheckQuestionShowsAfterNameFoundAndNoEndsIt) {
  Harness h;
  Register(h, "Ann", "alpha1");
  // "n" to the check question ends the dialog before any password is asked.
  h.Type("Ann").Press(kEnter).Type("n");
  ASSERT_TRUE(RunDialog(h, examiner::NewPassword));
  EXPECT_TRUE(Shows(h, 16, 10, "Name found on File. Check your Password? <Y>es_<N>o?"));
  EXPECT_FALSE(h.app.systemSecured);
  // Still one record: a name already on file is not registered again.
  EXPECT_EQ(h.ReadFile(kFile).size(), 256u);
}

TEST(ExaminerService, WrongPasswordAsksAgainUntilRight) {
  Harness h;
  Register(h, "Ann", "alpha1");
  // No keys follow the wrong password, so the dialog is left waiting for another try.
  h.Type("Ann").Press(kEnter).Type("alpha2").Press(kEnter);
  ASSERT_FALSE(RunDialog(h, examiner::SecureSystem));  // waiting at the password question again
  EXPECT_TRUE(Shows(h, 20, 10, "Wrong. Try again, please."));
  EXPECT_TRUE(Shows(h, 16, 10, "Name found on File."));
  // The password field is blanked for the next try.
  EXPECT_TRUE(Shows(h, 17, 19, "Your Password:         "));
  EXPECT_FALSE(h.app.systemSecured);

  Harness h2;
  Register(h2, "Ann", "alpha1");
  // The final key is "x", not Y; SecureSystem still secures here, whereas N (see
  // SecureAnswerNLeavesTheSystemOpen) leaves it open.
  h2.Type("Ann").Press(kEnter).Type("alpha2").Press(kEnter).Type("alpha1").Press(kEnter).Type("x");
  ASSERT_TRUE(RunDialog(h2, examiner::SecureSystem)) << h2.Dump();
  EXPECT_NE(h2.RowText(4).find("+++++ Secure the System +++++"), std::string::npos);
  EXPECT_TRUE(h2.app.systemSecured);
}

TEST(ExaminerService, SecureAnswerNLeavesTheSystemOpen) {
  Harness h;
  Register(h, "Ann", "alpha1");
  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("N");
  ASSERT_TRUE(RunDialog(h, examiner::SecureSystem));
  EXPECT_FALSE(h.app.systemSecured);
  // Refusing also leaves no securing password behind.
  EXPECT_EQ(h.app.securingPassword, "");
}

TEST(ExaminerService, LockStateRefusals) {
  struct Case {
    Dialog dialog;
    bool secured;
    const char* text;
  };
  // Each dialog runs in the lock state it refuses: opening an open system, securing a secured one.
  for (const Case& c : {Case{examiner::OpenSystem, false, "System NOT secured: <ANY_KEY> to exit."},
                        Case{examiner::SecureSystem, true, "System ALREADY secured: <ANY_KEY> to exit."}}) {
    Harness h;
    h.app.systemSecured = c.secured;
    // One key answers the <ANY_KEY> prompt.
    h.Type("k");
    ASSERT_TRUE(RunDialog(h, c.dialog));
    EXPECT_TRUE(Shows(h, 6, 10, c.text));
    EXPECT_EQ(h.app.systemSecured, c.secured);
    // No key is left over, so the refusal read exactly the one key queued.
    EXPECT_EQ(h.keyboard.Pending(), 0u);
  }
}

TEST(ExaminerService, EmptyNameEndsTheDialog) {
  Harness h;
  h.Press(kEnter);
  ASSERT_TRUE(RunDialog(h, examiner::NewPassword));
  // Rows 16 and 17 stay blank: no name-found line and no password prompt was drawn.
  EXPECT_EQ(h.RowText(16), std::string(80, ' '));
  EXPECT_EQ(h.RowText(17), std::string(80, ' '));
  // Either no file was created or it was left empty.
  EXPECT_FALSE(h.FileExists(kFile) && !h.ReadFile(kFile).empty());
}

TEST(ExaminerService, UnknownNamesAreRefusedBySecureAndOpen) {
  // Open runs on a secured system, Secure on an open one.
  for (const bool open : {false, true}) {
    Harness h;
    Register(h, "Ann", "alpha1");
    // For OpenSystem the system is first secured with Ann's password, so the dialog gets past its
    // lock check to the name question.
    h.app.systemSecured = open;
    h.app.securingPassword = open ? "alpha1" : "";
    h.Type("Bob").Press(kEnter).Type("k");
    ASSERT_TRUE(RunDialog(h, open ? examiner::OpenSystem : examiner::SecureSystem));
    EXPECT_TRUE(Shows(h, 16, 10, "Name not recognized: <ANY_KEY> to exit"));
    // The unknown name adds no record and leaves Ann's in place.
    EXPECT_EQ(Names(h.ReadFile(kFile)), std::vector<std::string>{"Ann"}) << "open " << open;
    EXPECT_EQ(h.app.systemSecured, open);
  }
}

TEST(ExaminerService, NamesAreComparedExactly) {
  Harness h;
  Register(h, "Ann Lee", "alpha1");
  // Case, a doubled space and a trailing space each make the name unknown; the same harness is
  // reused, each run consuming only its own keys.
  for (const std::string typed : {"ann lee", "Ann  Lee", "Ann Lee "}) {
    h.Type(typed).Press(kEnter).Type("k");
    ASSERT_TRUE(RunDialog(h, examiner::SecureSystem));
    EXPECT_TRUE(Shows(h, 16, 10, "Name not recognized: <ANY_KEY> to exit")) << typed;
  }
}

TEST(ExaminerService, NamesBeyondFiftyCharactersAreStoredButNeverFound) {
  const std::string fifty(50, 'n');
  // Names of 50, 51 and 120 characters.
  for (const std::string& name : {fifty, fifty + "x", std::string(120, 'L')}) {
    Harness h;
    Register(h, name, "alpha1");
    // Even a 120-character name yields a single 256-byte record.
    ASSERT_EQ(h.ReadFile(kFile).size(), 256u);
    h.Type(name).Press(kEnter).Type("alpha1").Press(kEnter).Type("y");
    const bool ended = RunDialog(h, examiner::SecureSystem);
    // Up to 50 characters the name is found and the system secured; past that, the lookup fails
    // although the record was written.
    if (name.size() <= 50) {
      EXPECT_TRUE(ended);
      EXPECT_TRUE(h.app.systemSecured) << name.size();
    } else {
      EXPECT_TRUE(Shows(h, 16, 10, "Name not recognized: <ANY_KEY> to exit")) << name.size();
      EXPECT_FALSE(h.app.systemSecured);
    }
  }
}

TEST(ExaminerService, MismatchedConfirmationRegistersNothing) {
  Harness h;
  // The confirmation differs from the password, so nothing is registered and the password question
  // returns.
  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("alpha2").Press(kEnter);
  h.Press(kEsc);  // the password question comes back; Esc cancels
  ASSERT_TRUE(RunDialog(h, examiner::NewPassword)) << h.Dump();
  EXPECT_TRUE(Shows(h, 20, 10, "Wrong. Try again, please."));
  EXPECT_TRUE(h.ReadFile(kFile).empty());
}

TEST(ExaminerService, EscOrEmptyPasswordIsNeverRegistered) {
  // Two Esc answers, and two empty answers followed by Esc.
  for (const std::vector<platform::Key>& answers :
       {std::vector<platform::Key>{kEsc, kEsc}, std::vector<platform::Key>{kEnter, kEnter, kEsc}}) {
    Harness h;
    h.Type("Ann").Press(kEnter);
    for (const auto& key : answers) h.Press(key);
    // Whether the dialog ends is not checked; only that nothing was written.
    RunDialog(h, examiner::NewPassword);
    EXPECT_TRUE(h.ReadFile(kFile).empty());
  }
}

TEST(ExaminerService, OpenNeedsTheSecuringPassword) {
  Harness h;
  Register(h, "Ann", "alpha1");
  // Two examiners on file, so opening can be tried with a registered name that did not secure.
  Register(h, "Bob", "bravo2");
  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("y");
  ASSERT_TRUE(RunDialog(h, examiner::SecureSystem));
  ASSERT_TRUE(h.app.systemSecured);

  // Bob's name and password are right, yet only the password used to secure may open.
  h.Type("Bob").Press(kEnter).Type("bravo2").Press(kEnter).Type("k");
  ASSERT_TRUE(RunDialog(h, examiner::OpenSystem));
  EXPECT_TRUE(Shows(h, 6, 10, "THIS Password was not used to SECURE: <ANY_KEY> to exit."));
  EXPECT_TRUE(h.app.systemSecured);

  // Any key but Y at the open question leaves the system secured.
  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("x");
  ASSERT_TRUE(RunDialog(h, examiner::OpenSystem));
  EXPECT_TRUE(Shows(h, 13, 10, "available to all users. OPEN now? <Y>es_<N>o?"));
  EXPECT_TRUE(h.app.systemSecured) << "only Y opens";

  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("y");
  // Y opens and clears the securing password.
  ASSERT_TRUE(RunDialog(h, examiner::OpenSystem));
  EXPECT_FALSE(h.app.systemSecured);
  EXPECT_EQ(h.app.securingPassword, "");
}

TEST(ExaminerService, RestartAlwaysStartsOpen) {
  Harness h;
  Register(h, "Ann", "alpha1");
  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("y");
  ASSERT_TRUE(RunDialog(h, examiner::SecureSystem));
  ASSERT_TRUE(h.app.systemSecured);
  // A new App over the same devices and files starts open: the lock is kept only in the App, never
  // in the file.
  core::App restarted(
      core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, h.printer, {}});
  EXPECT_FALSE(restarted.systemSecured);
  EXPECT_EQ(restarted.securingPassword, "");
  EXPECT_EQ(Names(h.ReadFile(kFile)), std::vector<std::string>{"Ann"});
}

TEST(ExaminerService, UnlockCheckComparesWithTheSecuringPassword) {
  struct Case {
    std::string given;
    bool securedAfter;
  };
  // The check is an exact, case-sensitive comparison; an empty answer never opens.
  for (const Case& c : {Case{"alpha1", false}, Case{"alpha2", true}, Case{"", true}, Case{"ALPHA1", true}}) {
    Harness h;
    h.app.systemSecured = true;
    h.app.securingPassword = "alpha1";
    // Starts at the wrong value, so a lambda that never ran would fail the check below.
    bool opened = c.securedAfter;
    ASSERT_TRUE(h.Run([&] { opened = examiner::UnlockCheck(h.app, c.given); }));
    EXPECT_EQ(h.app.systemSecured, c.securedAfter) << c.given;
    EXPECT_EQ(opened, !c.securedAfter) << c.given;
    // UnlockCheck draws nothing on row 16.
    EXPECT_EQ(h.RowText(16), std::string(80, ' '));
  }
}

TEST(ExaminerService, ExaminerCheckSecuresOnlyWithTheRightPassword) {
  struct Case {
    std::string examiner;
    std::string given;
    bool securedAfter;
    const char* row16;
  };
  const std::vector<Case> cases = {
      {"Ann", "alpha1", true, "Name found on File."},
      {"Ann", "alpha2", false, "Name found on File."},
      {"Ann", "", false, "Name found on File."},
      {"Unknown", "alpha1", false, "Name not recognized: <ANY_KEY> to exit"},
  };
  // One registration serves every case; the App state is reset at the top of each loop.
  Harness h;
  Register(h, "Ann", "alpha1");
  for (const Case& c : cases) {
    // Clearing the screen makes row 16 show only what this case drew.
    h.screen.Cls();
    h.app.systemSecured = false;
    h.app.securingPassword.clear();
    h.app.examinerName = c.examiner;
    // Only the unknown-name case stops at a message that waits for a key.
    if (!c.securedAfter && c.examiner == "Unknown") h.Type("k");  // the key the message waits for
    // Initialised to the opposite of the expected result, so a CheckExaminer that never returned
    // is caught.
    bool secured = !c.securedAfter;
    ASSERT_TRUE(h.Run([&] { secured = examiner::CheckExaminer(h.app, c.given); }));
    EXPECT_EQ(h.app.systemSecured, c.securedAfter) << c.examiner << "/" << c.given;
    EXPECT_EQ(secured, c.securedAfter) << c.examiner << "/" << c.given;
    // The securing password is set to the given one only when securing succeeds.
    EXPECT_EQ(h.app.securingPassword, c.securedAfter ? c.given : "");
    EXPECT_TRUE(Shows(h, 16, 10, c.row16));
    EXPECT_EQ(h.keyboard.Pending(), 0u);
  }
}

TEST(ExaminerFile, DamagedFilesReadAsNoNamesAndKeepTheirBytes) {
  std::string garbage;
  // 1000 bytes from (i * 97 + 13) % 256, not a multiple of the record size.
  for (int i = 0; i < 1000; ++i) garbage.push_back(static_cast<char>((i * 97 + 13) % 256));
  // A record whose length word is right but whose text has no terminators.
  std::string noTerminators(256, 'x');
  noTerminators[0] = static_cast<char>(254);
  noTerminators[1] = '\0';
  // Files of 1000, 255, 255, 256 and 260 bytes, none holding a record the lookup can read.
  const std::vector<std::string> files = {garbage, std::string(255, '\0'), garbage.substr(0, 255),
                                          noTerminators, noTerminators + "tail"};
  for (const std::string& damaged : files) {
    Harness h;
    h.WriteFile(kFile, damaged);
    h.Type("Ann").Press(kEnter).Type("k");
    ASSERT_TRUE(RunDialog(h, examiner::SecureSystem)) << damaged.size();
    EXPECT_TRUE(Shows(h, 16, 10, "Name not recognized: <ANY_KEY> to exit"));

    // Registering after the failed lookup appends to the damaged file rather than replacing it.
    Register(h, "Ann", "alpha1");
    const std::string bytes = h.ReadFile(kFile);
    // The new record starts at the next record boundary: 1000 bytes pad to 1024 (file 1280), 255
    // to 256 (file 512), 260 to 512 (file 768), and 256 stays 256 (file 512).
    const std::size_t padded = (damaged.size() + 255) / 256 * 256;
    ASSERT_EQ(bytes.size(), padded + 256) << damaged.size();
    // Every original byte is kept ahead of the padding.
    EXPECT_EQ(bytes.substr(0, damaged.size()), damaged);
    EXPECT_EQ(Names(bytes).back(), "Ann");

    h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("y");
    ASSERT_TRUE(RunDialog(h, examiner::SecureSystem));
    // The appended record is found past the damaged ones, so the examiner can secure.
    EXPECT_TRUE(h.app.systemSecured) << damaged.size();
  }
}

TEST(ExaminerFile, ARecordWithADamagedPasswordAreaIsSkipped) {
  Harness h;
  const auto record = examiner::BuildExaminerRecord(h.app, "Ann", "alpha1");
  ASSERT_TRUE(record);
  std::string damaged = *record;
  // XOR with 0x55 flips four bits of one byte.
  damaged[200] = static_cast<char>(damaged[200] ^ 0x55);  // inside the stored salt/key text
  std::string damagedTerminator = *record;
  damagedTerminator[249] = 'x';  // position 248, the "]"
  EXPECT_TRUE(examiner::FindExaminer(*record, "Ann"));
  EXPECT_FALSE(examiner::FindExaminer(damagedTerminator, "Ann"));
  // A damaged first record gives way to a good later one.
  EXPECT_TRUE(examiner::FindExaminer(damagedTerminator + *record, "Ann"));
  const auto hash = examiner::FindExaminer(damaged, "Ann");
  // After the flipped byte, either the record is not found or its hash no longer matches the
  // password; both pass.
  EXPECT_TRUE(!hash || !examiner::PasswordMatches(*hash, "alpha1", h.app.passwordHashCost));
}

// The only test that hashes at the program's own cost, which is slow by
// design: the dialogs must both store and check at the cost the App carries.
TEST(ExaminerService, RegistersAndSecuresAtTheInteractiveCost) {
  Harness h;
  // Set before registering, so both storing and checking run at this cost.
  h.app.passwordHashCost = core::PasswordHashCost::kInteractive;
  Register(h, "Ann", "alpha1");
  h.Type("Ann").Press(kEnter).Type("alpha1").Press(kEnter).Type("y");
  ASSERT_TRUE(RunDialog(h, examiner::SecureSystem));
  EXPECT_TRUE(h.app.systemSecured);
  const auto hash = examiner::FindExaminer(h.ReadFile(kFile), "Ann");
  ASSERT_TRUE(hash);
  // A hash made at the interactive cost does not verify at kCheap, which shows the stored record
  // carries its cost.
  EXPECT_FALSE(examiner::PasswordMatches(*hash, "alpha1", core::PasswordHashCost::kCheap))
      << "the record was not hashed at the interactive cost";
}

}  // namespace

namespace {

// What an attacker may leave at MORSE.DAT before an examiner registers.
TEST(ExaminerFile, APlantedNameIsReplacedByAnOwnerOnlyRegularFile) {
  // Two cases: a named pipe at the file's name, and a symlink to a file in another harness folder.
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "named pipe" : "symlink out of the folder");
    Harness h;
    Harness elsewhere;
    elsewhere.WriteFile("OTHER", "not yours");
    ::chmod((elsewhere.Dir() / "OTHER").c_str(), 0644);
    const std::filesystem::path dat = h.Dir() / "MORSE.DAT";
    if (pipe) {
      ASSERT_EQ(::mkfifo(dat.c_str(), 0666), 0);
    } else {
      std::filesystem::create_symlink(elsewhere.Dir() / "OTHER", dat);
    }
    EXPECT_EQ(examiner::LoadExaminerFile(h.app), "");  // like a missing file, without blocking
    // Adding a record must replace the planted entry rather than write through it.
    ASSERT_TRUE(examiner::AddExaminerRecord(h.app, "ANN", "alpha1"));
    struct stat info {};
    // lstat does not follow a symlink, so S_ISREG shows the name itself is now a regular file.
    ASSERT_EQ(::lstat(dat.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The new file holds exactly the one record just added.
    EXPECT_EQ(h.ReadFile("MORSE.DAT").size(), examiner::kRecordBytes);
    // The symlink's target keeps its content and its 0644 mode.
    EXPECT_EQ(elsewhere.ReadFile("OTHER"), "not yours");
    ASSERT_EQ(::stat((elsewhere.Dir() / "OTHER").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
  }
}

}  // namespace
