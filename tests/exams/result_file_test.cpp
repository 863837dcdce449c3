/*
 * Tests the .MRR result record format and the file routines built on it. EncodeResultRecord writes
 * eight comma-separated fields on one line ending CR LF: candidate, examiner, date and time as
 * quoted texts, speed and seconds as bare numbers, then the test text and the answer quoted.
 * DecodeResultRecord reverses this and gives no record for input with too few fields or a line end
 * between fields. SaveResultFile turns a typed name into an upper-case .MRR name, fills empty
 * fields with defaults, asks for another name when a result is already there, and writes the file
 * owner-only. ReadResultFile reports a missing file through its Outcome and sends a corrupt one to
 * the error trap; CompleteResultFile later puts the sent text, the time and the current speed into
 * a saved record.
 */
#include "exams/result_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using exams::ResultRecord;
using platform::keys::kEnter;
using platform::keys::kEsc;
using testing_support::Harness;

// A record with spaces in the names and a fractional seconds value, used as the baseline for most
// tests.
ResultRecord Sample() {
  ResultRecord r;
  r.candidate = "Jane Doe";
  r.examiner = "Examiner One";
  r.date = "03-14-2026";
  r.time = "09:26:53";
  r.wpm = 13;
  r.seconds = 95.5f;
  r.testText = "ABCDE FGHIJ";
  r.answer = "ABCDE FGHIK";
  return r;
}

// Seconds is compared with EXPECT_FLOAT_EQ, which allows a few units in the last place, since the
// value has passed through text.
void ExpectSame(const ResultRecord& a, const ResultRecord& b) {
  EXPECT_EQ(a.candidate, b.candidate);
  EXPECT_EQ(a.examiner, b.examiner);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.wpm, b.wpm);
  EXPECT_FLOAT_EQ(a.seconds, b.seconds);
  EXPECT_EQ(a.testText, b.testText);
  EXPECT_EQ(a.answer, b.answer);
}

TEST(ResultRecordEncoding, OrdinaryRecordIsThePlainLine) {
  ResultRecord r = Sample();
  // Texts are quoted, speed and seconds are not, and the line ends in CR LF.
  EXPECT_EQ(exams::EncodeResultRecord(r),
            "\"Jane Doe\",\"Examiner One\",\"03-14-2026\",\"09:26:53\",13,95.5,\"ABCDE FGHIJ\",\"ABCDE "
            "FGHIK\"\r\n");
  // 0.25 is written as .25, with no leading zero.
  r.seconds = 0.25f;
  r.answer = "A, B, C";  // commas and prosign characters need no escape
  r.testText = "+$=*_%(!'";
  EXPECT_EQ(exams::EncodeResultRecord(r),
            "\"Jane Doe\",\"Examiner One\",\"03-14-2026\",\"09:26:53\",13,.25,\"+$=*_%(!'\",\"A, B, C\"\r\n");
}

TEST(ResultRecordEncoding, ReadsThePlainLineOfOlderFiles) {
  // Written by an older version: a raw CR typed as a line break inside the answer.
  const std::string line = "\"Ann\",\"Unknown\",\"01-02-2025\",\"10:00:00\",20,300,\"TEST\",\"TE\rST\"\r\n";
  const std::optional<ResultRecord> read = exams::DecodeResultRecord(line);
  ASSERT_TRUE(read);
  const ResultRecord& r = *read;
  EXPECT_EQ(r.candidate, "Ann");
  EXPECT_EQ(r.wpm, 20);
  EXPECT_FLOAT_EQ(r.seconds, 300.0f);
  // The raw CR inside the quoted answer is kept as text instead of ending the line.
  EXPECT_EQ(r.answer, "TE\rST");
}

TEST(ResultRecordEncoding, AwkwardTextsComeBackUnchanged) {
  std::string everyByte;
  // Every byte from 0 to 255, so quotes, backslashes, CR, LF and NUL all pass through the encoder.
  for (int c = 0; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
  const std::vector<std::string> texts = {
      "",
      "\"",
      "say \"hi\", then go",
      "line one\rline two\r\nline three\n",
      "back\\slash \\q \\r \\\\ \\",
      "trailing backslash\\",
      ",,,",
      "\xb0\xb1\xdb\xae\xaf\x14 caf\x82",
      everyByte,
  };
  for (const std::string& text : texts) {
    ResultRecord r = Sample();
    // The four texts differ (the examiner gets a suffix and the answer is wrapped in quotes), so a
    // field read into the wrong slot would show.
    r.candidate = text;
    r.examiner = text + "x";
    r.testText = text;
    r.answer = "\"" + text + "\"";
    const std::optional<ResultRecord> back = exams::DecodeResultRecord(exams::EncodeResultRecord(r));
    // The message gives only the length, since the text itself may hold control bytes.
    ASSERT_TRUE(back) << "text of " << text.size();
    ExpectSame(*back, r);
  }
}

TEST(ResultRecordEncoding, NumbersRoundTrip) {
  // Values run from half a second to 1.5e9, and each must come back within float precision.
  for (float seconds : {1.0f, 0.5f, 59.75f, 1234.567f, 86399.0f, 1.5e9f}) {
    ResultRecord r = Sample();
    r.seconds = seconds;
    r.wpm = 40;
    const std::optional<ResultRecord> back = exams::DecodeResultRecord(exams::EncodeResultRecord(r));
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->seconds, seconds);
    EXPECT_EQ(back->wpm, 40);
  }
}

TEST(ResultRecordEncoding, IncompleteOrGarbageBytesHoldNoRecord) {
  const std::string full = exams::EncodeResultRecord(Sample());
  const std::vector<std::string> bad = {
      "",
      "\r\n",
      "\"only\",\"three\",\"fields\"\r\n",
      full.substr(0, full.find("95.5")),               // cut after the speed
      "\"a\",\"b\"\r\"c\",\"d\",1,2,\"e\",\"f\"\r\n",  // a line end between fields
  };
  // None of these gives a record: each has too few fields or a line end outside a quoted text.
  for (const std::string& bytes : bad) EXPECT_FALSE(exams::DecodeResultRecord(bytes)) << bytes;
}

TEST(ResultRecordEncoding, BinaryJunkWithoutLineEndsReadsAsAStableRecord) {
  // Any bytes (commas and stray quotes included) but no line end give eight
  // fields; writing them again and reading back changes nothing.
  std::string junk;
  for (int i = 0; i < 5000; ++i) {
    // The odd multiplier 131 steps through all 256 byte values in every run of 256 indexes, giving
    // a repeatable spread of bytes.
    const char c = static_cast<char>((i * 131 + 7) % 256);
    // Dropping CR and LF keeps the whole string on one line.
    if (c != '\r' && c != '\n') junk.push_back(c);
  }
  const std::optional<ResultRecord> r = exams::DecodeResultRecord(junk);
  ASSERT_TRUE(r);
  // Encoding the decoded record and decoding it again gives the same fields, so whatever the
  // decoder made of stray quotes, the encoder can write back.
  const std::optional<ResultRecord> again = exams::DecodeResultRecord(exams::EncodeResultRecord(*r));
  ASSERT_TRUE(again);
  ExpectSame(*again, *r);
}

TEST(ResultRecordEncoding, ATruncatedLastTextIsKept) {
  const std::string full = exams::EncodeResultRecord(Sample());
  // Dropping six bytes removes HIK, the closing quote, CR and LF, leaving the answer "ABCDE FG",
  // which is still read.
  const std::optional<ResultRecord> r = exams::DecodeResultRecord(full.substr(0, full.size() - 6));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->answer, "ABCDE FG");
}

// The editor's first save: name typed, empty examiner, no seconds, no test text.
ResultRecord EditorRecord() {
  ResultRecord r;
  r.date = "12-12-2026";
  r.time = "10:00:00";
  r.wpm = 18;
  r.answer = "PARIS";
  return r;
}

TEST(SaveResultFile, FillsTheDefaultsAndWritesOneLine) {
  Harness h;
  std::string name = "test1";
  std::optional<std::string> saved;
  ResultRecord r = EditorRecord();
  // Date and time are cleared as well, so the save must supply them.
  r.date.clear();
  r.time.clear();
  // Run returns true, so no question was asked; saved holds the stored name, upper-cased with .MRR
  // added.
  ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
  EXPECT_EQ(saved, "TEST1.MRR");
  const std::optional<ResultRecord> written = exams::DecodeResultRecord(h.ReadFile("TEST1.MRR"));
  ASSERT_TRUE(written);
  // Empty texts become "Unknown", an empty date and time come from the clock, and seconds is
  // stored as 1.
  EXPECT_EQ(written->candidate, "Unknown");
  EXPECT_EQ(written->examiner, "Unknown");
  EXPECT_EQ(written->date, h.clock.DateText());
  EXPECT_EQ(written->time, h.clock.TimeText());
  EXPECT_EQ(written->seconds, 1.0f);
  EXPECT_EQ(written->testText, "Unknown");
  // Seconds of 1 is written as a bare 1, with no decimal point.
  EXPECT_EQ(h.ReadFile("TEST1.MRR"), "\"Unknown\",\"Unknown\",\"" + h.clock.DateText() + "\",\"" +
                                         h.clock.TimeText() + "\",18,1,\"Unknown\",\"PARIS\"\r\n");
}

TEST(SaveResultFile, NameGetsOneUpperCaseExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc", "ABC.MRR"}, {"abc.mrr", "ABC.MRR"}, {"Test2.MrR", "TEST2.MRR"}, {"X.MOR", "X.MOR.MRR"}};
  for (const auto& [typed, stored] : cases) {
    Harness h;
    std::string name = typed;
    std::optional<std::string> saved;
    ResultRecord r = EditorRecord();
    ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
    EXPECT_EQ(saved, stored);
    EXPECT_TRUE(h.FileExists(stored)) << typed;
  }
}

TEST(SaveResultFile, EmptyNameWritesNothing) {
  // Once .mrr is stripped, ".mrr" is empty too, so both give no name and write no file.
  for (const std::string& typed : {std::string(), std::string(".mrr")}) {
    Harness h;
    std::string name = typed;
    std::optional<std::string> saved;
    ResultRecord r = EditorRecord();
    ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_TRUE(h.files.ListNames("MRR").empty());
  }
}

TEST(SaveResultFile, ExistingResultAsksForANewName) {
  Harness h;
  const std::string old = exams::EncodeResultRecord(Sample());
  h.WriteFile("TEST.MRR", old);
  h.Type("t2.mrr").Press(kEnter);
  std::string name = "test";
  std::optional<std::string> saved;
  ResultRecord r = EditorRecord();
  ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
  // The question names the existing file on row 12, and the typed reply echoes on row 14, padded
  // with blanks.
  EXPECT_EQ(h.Text(12, 30, 61), "TEST.MRR exists: new name please");
  EXPECT_EQ(h.Fore(12, 30), 14);
  EXPECT_EQ(h.Back(12, 30), 11 % 8);
  EXPECT_EQ(h.Text(14, 24, 31), "t2.mrr  ");
  EXPECT_EQ(saved, "T2.MRR");
  // The old result is left as it was, and the record goes under the new name instead.
  EXPECT_EQ(h.ReadFile("TEST.MRR"), old);
  EXPECT_TRUE(h.FileExists("T2.MRR"));
}

TEST(SaveResultFile, TheExistsQuestionRepeatsUntilAFreeName) {
  Harness h;
  h.WriteFile("A.MRR", exams::EncodeResultRecord(Sample()));
  h.WriteFile("B.MRR", exams::EncodeResultRecord(Sample()));
  // a exists, so b is typed; b exists too, so the question comes again and c is taken.
  h.Type("b").Press(kEnter).Type("c").Press(kEnter);
  std::string name = "a";
  std::optional<std::string> saved;
  ResultRecord r = EditorRecord();
  ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
  EXPECT_EQ(saved, "C.MRR");
  // The second question overwrote the first one of the same length; the three cells after it in
  // the checked span are blank.
  EXPECT_EQ(h.Text(12, 30, 61), "B.MRR exists: new name please   ");
}

TEST(SaveResultFile, SmallFilesAreReplacedWithoutAsking) {
  // Files of up to ten bytes, empty ones included, are replaced without a question.
  for (const std::string& small : {std::string(), std::string("0123456789")}) {
    Harness h;
    h.WriteFile("OLD.MRR", small);
    std::string name = "old";
    std::optional<std::string> saved;
    ResultRecord r = EditorRecord();
    ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }))
        << "no question for " << small.size();
    EXPECT_EQ(saved, "OLD.MRR");
    const std::optional<ResultRecord> back = exams::DecodeResultRecord(h.ReadFile("OLD.MRR"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->answer, "PARIS");
  }
  Harness h;
  h.WriteFile("OLD.MRR", "01234567890");  // 11 bytes counts as a result
  std::string name = "old";
  std::optional<std::string> saved;
  ResultRecord r = EditorRecord();
  // Run returns false because the exists question is waiting, and the file is untouched.
  EXPECT_FALSE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
  EXPECT_EQ(h.ReadFile("OLD.MRR"), "01234567890");
}

TEST(SaveResultFile, EscOrEmptyAtTheExistsQuestionAbandonsTheSave) {
  // Esc, or Enter on an empty name, abandons the save.
  for (const platform::Key answer : {kEsc, kEnter}) {
    Harness h;
    const std::string old = exams::EncodeResultRecord(Sample());
    h.WriteFile("TEST.MRR", old);
    h.Press(answer);
    std::string name = "TEST.MRR";
    std::optional<std::string> saved;
    ResultRecord r = EditorRecord();
    ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(h.ReadFile("TEST.MRR"), old);
    EXPECT_EQ(h.files.ListNames("MRR").size(), 1u);
    // The text colours are restored afterwards: light grey on the app's screen background.
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey);
    EXPECT_EQ(h.screen.Back(), platform::AsBackground(h.app.colours.screenBack));
  }
}

TEST(SaveResultFile, ANameThatCannotBeWrittenAsksForAnother) {
  Harness h;
  // A directory under the .MRR name makes the write fail.
  std::filesystem::create_directory(h.Dir() / "DIR1.MRR");
  h.Type(" ");                 // the trap's message about a directory
  h.Type("x");                 // give up retrying
  h.Type("ok").Press(kEnter);  // the new name
  std::string name = "dir1";
  std::optional<std::string> saved;
  ResultRecord r = EditorRecord();
  ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); })) << h.Dump();
  // After giving up on the failing name, the save asks for another and writes there.
  EXPECT_EQ(saved, "OK.MRR");
  EXPECT_TRUE(h.FileExists("OK.MRR"));
}

// A folder replaced by a file under the program: the look for an existing
// result is named and given up like any save failure, never an abort.
TEST(SaveResultFile, AFolderReplacedByAFileIsNamedAndTheSaveGivenUp) {
  for (const bool answered : {false, true}) {
    Harness h;
    // The harness directory is removed and a plain file is made under its name.
    std::filesystem::remove_all(h.Dir());
    std::ofstream(h.Dir()) << "a file where the folder was";
    if (answered) h.Type(" x");  // past the message, then give up retrying
    std::optional<std::string> saved = "unchanged";
    // With no keys the run waits at the message; with the two keys it returns, and the save gives
    // no name.
    EXPECT_EQ(h.Run([&] { saved = exams::SaveResultFile(h.app, "T1", EditorRecord()); }), answered);
    if (answered) {
      EXPECT_EQ(saved, std::nullopt);
    } else {
      // The message on row 25 says the folder is missing.
      EXPECT_EQ(h.Text(25, 10, 27), " Folder not found ") << h.Dump();
    }
    // The save never puts a folder back in place of the file.
    EXPECT_TRUE(std::filesystem::is_regular_file(h.Dir()));
  }
}

// Results are the candidate's and the examiners': owner-only from the first
// save, through the completion, and when an old file is replaced.
TEST(SaveResultFile, ResultFilesAreReadableByTheirOwnerOnly) {
  Harness h;
  h.WriteFile("OLD.MRR", "");
  // OLD.MRR starts readable by all; being empty, it is replaced without a question.
  std::filesystem::permissions(h.Dir() / "OLD.MRR", std::filesystem::perms(0644));
  const auto mode = [&](const std::string& name) {
    // Masked to the nine read, write and execute bits.
    return std::filesystem::status(h.Dir() / name).permissions() & std::filesystem::perms::all;
  };
  // NEW is a fresh name and OLD replaces the 0644 file; both must end at 0600.
  for (const std::string name : {"NEW", "OLD"}) {
    std::optional<std::string> saved;
    ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, EditorRecord()); }));
    ASSERT_EQ(saved, name + ".MRR");
    EXPECT_EQ(mode(*saved), std::filesystem::perms(0600)) << name;
    // Completing rewrites the file, and the mode must stay owner-only.
    ASSERT_TRUE(h.Run([&] { exams::CompleteResultFile(h.app, *saved, "CQ", 12.5f); }));
    EXPECT_EQ(mode(*saved), std::filesystem::perms(0600)) << name << " completed";
  }
}

TEST(ReadResultFile, ReadsWhatSaveWrote) {
  Harness h;
  std::string name = "q";
  std::optional<std::string> saved;
  ResultRecord r = Sample();
  // A CR, quotes, a comma and a high byte in the answer must survive the file round trip.
  r.answer = "A\rB \"C\", \xe1";
  ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, r); }));
  ASSERT_TRUE(saved);
  // Outcome carries an optional value and a failure state.
  core::Outcome<ResultRecord> back;
  ASSERT_TRUE(h.Run([&] { back = exams::ReadResultFile(h.app, *saved); }));
  ASSERT_TRUE(back.value);
  ExpectSame(*back.value, r);
}

TEST(ReadResultFile, MissingFileIsRecordedAndLeavesTheRecord) {
  Harness h;
  // Starts filled so the test shows that the read clears the value and sets kNotFound.
  core::Outcome<ResultRecord> read{Sample(), core::ErrorState::kNone};
  ASSERT_TRUE(h.Run([&] { read = exams::ReadResultFile(h.app, "NONE.MRR"); }));
  EXPECT_FALSE(read.value);
  EXPECT_EQ(read.failure, core::ErrorState::kNotFound);
}

TEST(ReadResultFile, CorruptFileGoesToTheErrorTrap) {
  Harness h;
  h.WriteFile("BAD.MRR", std::string("\x00\xff\"x\",1\x00", 8));
  // The failure starts at kNotFound so the test shows that the trap path resets it to kNone.
  core::Outcome<ResultRecord> read{Sample(), core::ErrorState::kNotFound};
  // The first run stops at the trap's question, with the error shown on row 25.
  ASSERT_FALSE(h.Run([&] { read = exams::ReadResultFile(h.app, "BAD.MRR"); }));  // the trap's question waits
  EXPECT_NE(h.RowText(25).find("Error 62"), std::string::npos) << h.Dump();
  h.Press(kEnter);  // go on at the trap's question
  // The read runs again with Enter queued, so the trap's question is answered and the call
  // returns.
  ASSERT_TRUE(h.Run([&] { read = exams::ReadResultFile(h.app, "BAD.MRR"); }));
  EXPECT_FALSE(read.value);
  EXPECT_EQ(read.failure, core::ErrorState::kNone);  // shown by the trap: not a missing file
}

TEST(CompleteResultFile, PutsInTheSentTextTimeAndSpeed) {
  Harness h;
  std::string name = "done";
  std::optional<std::string> saved;
  ResultRecord first = EditorRecord();
  first.candidate = "Bob";
  ASSERT_TRUE(h.Run([&] { saved = exams::SaveResultFile(h.app, name, first); }));
  ASSERT_EQ(saved, "DONE.MRR");
  // value_or gives an empty record if the file cannot be decoded, so the checks below fail instead
  // of dereferencing nothing.
  const ResultRecord editorCopy = exams::DecodeResultRecord(h.ReadFile("DONE.MRR")).value_or(ResultRecord{});
  // The editor's copy is 1 second and "Unknown" until the pass completes it.
  EXPECT_EQ(editorCopy.seconds, 1.0f);
  EXPECT_EQ(editorCopy.testText, "Unknown");

  // The completed record takes its speed from the settings at completion, not the 18 that was
  // saved.
  h.app.settings.wpm = 25;
  std::optional<ResultRecord> completed;
  ASSERT_TRUE(h.Run([&] { completed = exams::CompleteResultFile(h.app, *saved, "PARIS PARIS", 61.5f); }));
  ASSERT_TRUE(completed);
  EXPECT_EQ(completed->candidate, "Bob");
  EXPECT_EQ(completed->examiner, "Unknown");
  EXPECT_EQ(completed->wpm, 25);
  EXPECT_EQ(completed->testText, "PARIS PARIS");
  // Candidate, examiner, date, time and answer are kept from the saved line; speed, seconds and
  // test text are replaced, and 61.5 seconds is written as 61.5.
  EXPECT_EQ(h.ReadFile("DONE.MRR"),
            "\"Bob\",\"Unknown\",\"12-12-2026\",\"10:00:00\",25,61.5,\"PARIS PARIS\",\"PARIS\"\r\n");
}

TEST(CompleteResultFile, EmptyExaminerTakesTheCurrentOne) {
  Harness h;
  ResultRecord r = Sample();
  r.examiner.clear();
  h.WriteFile("E.MRR", exams::EncodeResultRecord(r));
  // The current examiner fills the empty field, both in the file and in the returned record.
  h.app.examinerName = "Chief";
  std::optional<ResultRecord> completed;
  ASSERT_TRUE(h.Run([&] { completed = exams::CompleteResultFile(h.app, "E.MRR", "T", 2.0f); }));
  ASSERT_TRUE(completed);
  const std::optional<ResultRecord> back = exams::DecodeResultRecord(h.ReadFile("E.MRR"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->examiner, "Chief");
  EXPECT_EQ(completed->examiner, "Chief");
}

}  // namespace
