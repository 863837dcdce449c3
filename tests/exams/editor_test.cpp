// The editor as a test answer meets it: with the test pass's unlock and
// result-file save behind it.
#include "ui/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exams/test_pass.h"
#include "support/harness.h"

namespace {

namespace keys = platform::keys;
using testing_support::Harness;

// The end marker the editor keeps after the text; the tests compare screen cells with 174.
const char kMarker = static_cast<char>(174);

// A text of n symbols whose 60-symbol rows read A..., B..., C... in turn.
std::string Rows(int n) {
  // Rows(125) gives 60 'A', 60 'B' and 5 'C'; after 26 rows the letters start again at A, so a
  // cell's letter shows which text row is on screen.
  std::string text;
  for (int i = 0; i < n; ++i) text += static_cast<char>('A' + (i / 60) % 26);
  return text;
}

// Test answers are saved as .MRR, new practice files as .MOR, and an existing file offers its own
// name, as the save questions in SaveQuestions show.
const ui::EditTarget kTestAnswer{ui::EditKind::kTestAnswer, {}};
const ui::EditTarget kNewPracticeFile{ui::EditKind::kNewPracticeFile, {}};
const ui::EditTarget kOldFile{ui::EditKind::kExistingFile, "OLD.MOR"};

// The editor on the test-answer window (rows 6 to 22, 60 columns from 10),
// with the hooks a test pass gives it.
struct Editing {
  Harness h;
  std::string text;
  ui::EditTarget target;
  std::string candidate;  // whose answer a test answer is
  // What EditText returned: the saved file name, or nullopt when nothing was saved.
  std::optional<std::string> saved;
  // False when the keys ran out before EditText returned.
  bool returned = false;

  // The text is handed to EditText and edited in place; on the first run it gains the end marker.
  explicit Editing(std::string t, ui::EditTarget to = kTestAnswer)
      : text(std::move(t)), target(std::move(to)) {}
  Editing& Keys(const std::vector<testing_support::Keystrokes>& keyList) {
    for (const auto& key : keyList) h.Press(key);
    return *this;
  }
  Editing& Type(std::string_view typed) {
    h.Type(typed);
    return *this;
  }
  Editing& Run(int top = 6, int bottom = 22) {
    returned = h.Run([&] {
      // The window spans rows top to bottom and columns 10 up to, not including, 70; the hooks
      // come from the test pass with the candidate's name.
      saved = ui::EditText(h.app, {top, bottom, 10, 70}, text, target,
                           exams::AnswerEditorHooks(h.app, candidate));
    });
    return *this;
  }
  int Row() const { return h.screen.CursorRow(); }
  int Col() const { return h.screen.CursorCol(); }
  // The text being edited, without its end marker.
  std::string Edited() const {
    std::string t = text;
    // A text EditText has saved and returned comes back without the marker, so it is stripped only
    // when present.
    if (!t.empty() && t.back() == kMarker) t.pop_back();
    return t;
  }
};

TEST(EditText, EmptyTextShowsOnlyTheMarker) {
  Editing e("");
  // No Esc is queued, so the editor never returns; every move or delete on an empty text must
  // leave only the marker.
  e.Keys({keys::kDel, keys::kBackspace, keys::kLeft, keys::kRight, keys::kUp, keys::kDown}).Run();
  Harness& h = e.h;
  EXPECT_FALSE(e.returned);
  EXPECT_EQ(e.text, std::string(1, kMarker));
  // The marker sits in the first window cell.
  EXPECT_EQ(h.CellAt(6, 10).ch, 174);
  EXPECT_EQ(h.Fore(6, 10), 4);  // emphasisFore on promptBack
  EXPECT_EQ(h.Back(6, 10), 3);
  EXPECT_EQ(h.Text(6, 11, 69), std::string(59, ' '));
  EXPECT_EQ(h.Back(6, 69), 3);
  EXPECT_EQ(h.Back(6, 70), 1);  // screenBack: the window ends at column 69
  EXPECT_EQ(h.Back(7, 10), 1);
  // Columns 2 to 7 of the first window row hold the line-number heading.
  EXPECT_EQ(h.Text(6, 2, 7), "Line #");
  EXPECT_EQ(e.Row(), 6);
  EXPECT_EQ(e.Col(), 10);
  EXPECT_TRUE(h.screen.CursorVisible());
}

struct KeyCase {
  const char* name;
  std::string start;
  std::vector<testing_support::Keystrokes> keys;  // one-character texts are typed keys
  std::string text;                               // afterwards, without the marker
  int row;
  int col;
};

TEST(EditText, KeysEditTheStreamAndMoveTheCursor) {
  const std::string sixty = Rows(60);
  const std::string sixtyOne = Rows(60) + "Z";
  // In "Backspace across a row start", Down puts the cursor on the Z at row 7; Backspace removes
  // the sixtieth A, so Z rises to row 6 and the cursor lands on column 69.
  const KeyCase cases[] = {
      {"letters are upper-cased", "", {"a", "b", "3"}, "AB3", 6, 13},
      {"Enter inserts one CR cell", "", {"A", "B", keys::kEnter, "C"}, "AB\rC", 6, 14},
      {"insert before the cursor", "ACD", {keys::kRight, "B"}, "ABCD", 6, 12},
      {"Backspace at the start does nothing", "AB", {keys::kBackspace}, "AB", 6, 10},
      {"Backspace deletes before the cursor", "ABC", {keys::kEnd, keys::kBackspace}, "AB", 6, 12},
      {"Backspace across a row start",
       sixtyOne,
       {keys::kDown, keys::kBackspace},
       sixty.substr(0, 59) + "Z",
       6,
       69},
      {"Del deletes under the cursor", "ABC", {keys::kRight, keys::kDel}, "AC", 6, 11},
      {"Del of the last character steps back", "AB", {keys::kRight, keys::kDel}, "A", 6, 10},
      {"Del on the marker only steps back", "AB", {keys::kEnd, keys::kDel}, "AB", 6, 11},
      {"Del on a full row brings it back to one row", sixty, {keys::kDel}, sixty.substr(1), 6, 10},
      {"End on the text's last row goes onto the marker", "ABC", {keys::kEnd}, "ABC", 6, 13},
      {"End on a full row goes to the last column", sixtyOne, {keys::kEnd}, sixtyOne, 6, 69},
      {"Home", "ABC", {keys::kEnd, keys::kHome}, "ABC", 6, 10},
      {"Right stops on the marker",
       "AB",
       {keys::kRight, keys::kRight, keys::kRight, keys::kRight},
       "AB",
       6,
       12},
      {"Right wraps to the next row", sixtyOne, {keys::kEnd, keys::kRight}, sixtyOne, 7, 10},
      {"Left at the start stays", "AB", {keys::kLeft}, "AB", 6, 10},
      {"Left wraps to the row above", sixtyOne, {keys::kDown, keys::kLeft}, sixtyOne, 6, 69},
      {"Down below the text lands on the marker", "ABC", {keys::kDown}, "ABC", 6, 13},
      {"Up on the first row stays", "ABC", {keys::kRight, keys::kUp}, "ABC", 6, 11},
      {"an unknown extended key is ignored", "AB", {platform::Key::Extended(';')}, "AB", 6, 10},
  };
  // A fresh Editing per case, so no text or cursor carries over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editing e(c.start);
    e.Keys(c.keys).Run();
    EXPECT_EQ(e.Edited(), c.text);
    EXPECT_EQ(e.Row(), c.row);
    EXPECT_EQ(e.Col(), c.col);
  }
}

TEST(EditText, SixtyCharactersFillOneRow) {
  Editing e("");
  // Sixty typed characters fill row 6; the marker wraps to row 7 and the cursor follows it.
  e.Type(Rows(60)).Run();
  Harness& h = e.h;
  EXPECT_EQ(h.Text(6, 10, 69), Rows(60));
  EXPECT_EQ(h.Fore(6, 69), 0);
  EXPECT_EQ(h.Back(6, 69), 3);
  EXPECT_EQ(h.CellAt(7, 10).ch, 174);
  EXPECT_EQ(e.Row(), 7);
  EXPECT_EQ(e.Col(), 10);

  // Deleting one character takes the second row away again.
  Editing d(Rows(60));
  // End on a full row goes to column 69, Left to 68, and Del removes the 59th character, so the
  // marker moves back to column 69 of row 6.
  d.Keys({keys::kEnd, keys::kLeft, keys::kDel}).Run();
  EXPECT_EQ(d.h.CellAt(6, 69).ch, 174);
  EXPECT_EQ(d.h.Back(7, 10), 1);
  EXPECT_EQ(d.Row(), 6);
  EXPECT_EQ(d.Col(), 68);
}

TEST(EditText, LineBreaksAreShownAsPilcrowCells) {
  // The CR is one cell, drawn as character 20 in the emphasis colour, and the text goes on in the
  // same row.
  Editing e("AB\rCD");
  e.Run();
  EXPECT_EQ(e.h.CellAt(6, 12).ch, 20);
  EXPECT_EQ(e.h.Fore(6, 12), 4);
  EXPECT_EQ(e.h.Text(6, 13, 14), "CD");
  EXPECT_EQ(e.h.CellAt(6, 15).ch, 174);
}

TEST(EditText, LineNumbersOnEveryFifthRow) {
  // 7200 symbols are 120 full rows; six PageDowns of 17 rows put text row 102 (counting from 0) at
  // screen row 6.
  Editing e(Rows(60 * 120));
  e.Keys(
       {keys::kPageDown, keys::kPageDown, keys::kPageDown, keys::kPageDown, keys::kPageDown, keys::kPageDown})
      .Run();
  Harness& h = e.h;
  // Six pages of 17 rows: row 6 shows text row 103 (k = 102).
  EXPECT_EQ(h.Text(6, 2, 7), "Line #");
  // Screen row 8 shows text row 105 counting from 1, a multiple of 5, so it is labelled.
  EXPECT_EQ(h.Text(8, 2, 5), "%105");
  EXPECT_EQ(h.Text(9, 2, 7), "      ");

  Editing top(Rows(600));
  top.Run();
  // From the top, screen row 10 shows text row 5 and row 15 shows text row 10; rows between carry
  // no label.
  EXPECT_EQ(top.h.Text(10, 2, 7), " 5    ");
  EXPECT_EQ(top.h.Text(15, 2, 3), "10");
  EXPECT_EQ(top.h.Text(11, 2, 7), "      ");
}

TEST(EditText, PagingAndScrollingStayWithinTheText) {
  // 40 full rows and the marker: 41 lines, 17 shown, so firstRow is 0 to 24.
  const std::string text = Rows(2400);
  struct Case {
    const char* name;
    std::vector<testing_support::Keystrokes> keys;
    char firstShown;  // the letter of the text row on screen row 6
    int row;
  };
  // 'R' is firstRow 17 after one page; two more pages stop at 24 ('Y'); the seventeenth Down
  // scrolls one row ('B'); Up on the first window row after PgDn scrolls back to 16 ('Q').
  const Case cases[] = {
      {"PgDn", {keys::kPageDown}, 'R', 6},
      {"PgDn stops at the last page", {keys::kPageDown, keys::kPageDown, keys::kPageDown}, 'Y', 6},
      {"PgUp stops at the start", {keys::kPageDown, keys::kPageUp, keys::kPageUp}, 'A', 6},
      {"Down on the last window row scrolls", std::vector<testing_support::Keystrokes>(17, keys::kDown), 'B',
       22},
      {"Up on the first window row scrolls back", {keys::kPageDown, keys::kUp}, 'Q', 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editing e(text);
    e.Keys(c.keys).Run();
    EXPECT_EQ(e.h.CellAt(6, 10).ch, static_cast<unsigned char>(c.firstShown)) << e.h.Dump();
    EXPECT_EQ(e.Row(), c.row);
    EXPECT_EQ(e.Col(), 10);
  }
  // The last page ends with the marker on the window's last row.
  Editing e(text);
  // At firstRow 24 the marker's line, number 40 from 0, is window row 16, that is screen row 22.
  e.Keys({keys::kPageDown, keys::kPageDown}).Run();
  EXPECT_EQ(e.h.CellAt(22, 10).ch, 174);
}

TEST(EditText, TypingPastTheWindowScrollsDown) {
  // 17 full rows: the marker is on a text row below the window.
  Editing e(Rows(1020));
  // Sixteen Downs reach screen row 22 (text row 16); End goes to column 69 on character 1019.
  std::vector<testing_support::Keystrokes> moves(16, keys::kDown);
  moves.push_back(keys::kEnd);
  e.Keys(moves).Type("x").Run();
  // The X goes in before character 1019, which with the marker wraps onto text row 17; the view
  // scrolls one row to follow the cursor.
  EXPECT_EQ(e.Edited(), Rows(1019) + "X" + Rows(1020).substr(1019));
  EXPECT_EQ(e.Row(), 22);
  EXPECT_EQ(e.Col(), 10);
  EXPECT_EQ(e.h.CellAt(6, 10).ch, 'B');
  EXPECT_EQ(e.h.CellAt(22, 11).ch, 174);
}

TEST(EditText, BackspaceScrollsUpToTheRowAbove) {
  // The cursor on the first window row while the view shows text row 1.
  Editing e(Rows(2400));
  // Seventeen Downs scroll one row (view from text row 1), sixteen Ups bring the cursor to screen
  // row 6, on text row 1.
  std::vector<testing_support::Keystrokes> moves(17, keys::kDown);  // view from row 1, cursor on row 22
  moves.insert(moves.end(), 16, keys::kUp);                         // back to the first window row
  moves.push_back(keys::kBackspace);
  e.Keys(moves).Run();
  // Backspace removes the last A; the B row now starts at the end of row 0, so the view scrolls up
  // and the cursor lands at column 69.
  EXPECT_EQ(e.Edited(), Rows(59) + Rows(2400).substr(60));
  EXPECT_EQ(e.Row(), 6);
  EXPECT_EQ(e.Col(), 69);
  EXPECT_EQ(e.h.CellAt(6, 10).ch, 'A');
}

TEST(EditText, LargeTextsEditAtBothEnds) {
  std::string text = Rows(50000);
  Editing e(text);
  // The last page, then the marker's row (text row 833, 20 symbols long).
  std::vector<testing_support::Keystrokes> moves(60, keys::kPageDown);
  moves.insert(moves.end(), 16, keys::kDown);
  moves.push_back(keys::kEnd);
  // Q goes onto the marker at column 30; two Backspaces remove Q and the last original symbol,
  // leaving the marker and cursor at column 29.
  e.Keys(moves).Type("Q").Keys({keys::kBackspace, keys::kBackspace}).Run();
  EXPECT_EQ(e.Edited(), text.substr(0, 49999));
  EXPECT_EQ(e.h.CellAt(22, 29).ch, 174);
  EXPECT_EQ(e.Row(), 22);
  EXPECT_EQ(e.Col(), 29);
}

// ---- finishing ----------------------------------------------------------

TEST(EditText, FinishDialogReturnsToEditingOnOtherKeys) {
  Editing e("ABC");
  // The key after Esc resumes editing and is not inserted; the cursor comes back where it was.
  e.Keys({keys::kRight, keys::kEsc, "x"}).Run();
  Harness& h = e.h;
  EXPECT_EQ(e.Edited(), "ABC");
  EXPECT_EQ(e.text.back(), kMarker);
  EXPECT_EQ(h.RowText(12).find("Press <ESC>"), std::string::npos) << h.Dump();
  EXPECT_EQ(h.Text(6, 10, 13), std::string("ABC") + kMarker);
  EXPECT_EQ(e.Row(), 6);
  EXPECT_EQ(e.Col(), 11);
}

TEST(EditText, FinishDialogText) {
  Editing e("ABC");
  // A single Esc opens the finish dialog and hides the cursor.
  e.Keys({keys::kEsc}).Run();
  Harness& h = e.h;
  EXPECT_NE(h.RowText(10).find(" Finished Editing? "), std::string::npos) << h.Dump();
  EXPECT_EQ(h.Text(12, 15, 59), "Press <ESC> again if you have really finished");
  EXPECT_EQ(h.Text(14, 15, 55), "<ANY_OTHER_KEY> to continue editing . . .");
  EXPECT_FALSE(h.screen.CursorVisible());
}

struct SaveCase {
  const char* name;
  ui::EditTarget target;
  std::vector<testing_support::Keystrokes> keys;  // after Esc, Esc
  std::string question;                           // row 14 from column 11
  std::optional<std::string> saved;
};

TEST(EditText, SaveQuestions) {
  const SaveCase cases[] = {
      {"new practice file",
       kNewPracticeFile,
       {"l", "e", "s", "s", "o", "n", "1", keys::kEnter},
       "Save file as:lesson1 .MOR? <ESC> = no save.        ",
       "LESSON1.MOR"},
      {"existing practice file",
       kOldFile,
       {keys::kEnter},
       "Save test as: OLD.MOR: <ENTER>, or <ESC> = no save.",
       "OLD.MOR"},
      {"existing file, Esc",
       kOldFile,
       {keys::kEsc},
       "Save test as: OLD.MOR: <ENTER>, or <ESC> = no save.",
       std::nullopt},
      {"test answer, Esc",
       kTestAnswer,
       {keys::kEsc},
       "Save test as:        .MRR? <ESC> = no save.        ",
       std::nullopt},
      {"empty name, then Esc",
       kNewPracticeFile,
       {keys::kEnter, keys::kEsc},
       "<ESC> to continue without saving . . .",
       std::nullopt},
      {"blank key, then Esc",
       kOldFile,
       {" ", keys::kEsc},
       "<ESC> to continue without saving . . .",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editing e("AB\rC", c.target);
    // Two Escs finish editing; the save question follows.
    e.h.Press(keys::kEsc, 2);
    e.Keys(c.keys).Run();
    Harness& h = e.h;
    EXPECT_TRUE(e.returned) << h.Dump();
    // The returned text has lost its marker and is otherwise unchanged.
    EXPECT_EQ(e.text, "AB\rC");
    EXPECT_EQ(h.Text(12, 11, 60), "Done: Thankyou" + std::string(36, ' '));
    EXPECT_EQ(h.Text(14, 11, 10 + static_cast<int>(c.question.size())), c.question);
    EXPECT_EQ(e.saved, c.saved);
    if (c.saved) {
      // The file holds the text followed by CR LF.
      EXPECT_EQ(h.ReadFile(*c.saved), "AB\rC\r\n");
    }
    // After returning, the screen area and colours are back to rows 3 to 25, light grey on blue.
    EXPECT_EQ(h.screen.AreaTop(), 3);
    EXPECT_EQ(h.screen.AreaBottom(), 25);
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey);
    EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue);
  }
}

TEST(EditText, EmptyNameAndAnotherKeyAsksAgain) {
  Editing e("AB", kNewPracticeFile);
  e.h.Press(keys::kEsc, 2);
  // An empty name, then a key other than Esc, asks for the name again.
  e.Keys({keys::kEnter, "z"}).Type("new").Keys({keys::kEnter}).Run();
  EXPECT_TRUE(e.returned) << e.h.Dump();
  EXPECT_EQ(e.saved, "NEW.MOR");
  EXPECT_EQ(e.h.ReadFile("NEW.MOR"), "AB\r\n");
}

TEST(EditText, RefusedNameIsAskedAgain) {
  Editing e("AB", kNewPracticeFile);
  e.h.Press(keys::kEsc, 2);
  // "A.B" is refused; its message waits for a key; then the question again.
  e.Type("a.b").Keys({keys::kEnter, " "}).Type("ok").Keys({keys::kEnter}).Run();
  EXPECT_TRUE(e.returned) << e.h.Dump();
  EXPECT_EQ(e.saved, "OK.MOR");
  EXPECT_FALSE(e.h.FileExists("A.B.MOR"));
  EXPECT_EQ(e.h.ReadFile("OK.MOR"), "AB\r\n");
}

TEST(EditText, NewFileUnderAnExistingNameIsReplacedOnlyOnY) {
  struct Case {
    std::string name;
    std::vector<testing_support::Keystrokes> answer;  // after the question
    std::optional<std::string> saved;
    std::string qso1;  // QSO1.MOR afterwards
  };
  const std::string old = "OLD TEXT\r\n";
  const Case cases[] = {
      {"Y replaces it", {"y"}, "QSO1.MOR", "AB\r\n"},
      {"N asks for the name again", {"n", "o", "t", "h", "e", "r", keys::kEnter}, "OTHER.MOR", old},
      {"another key asks again, Esc saves nothing", {"x", keys::kEsc}, std::nullopt, old},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editing e("AB", kNewPracticeFile);
    e.h.WriteFile("QSO1.MOR", old);
    e.h.Press(keys::kEsc, 2);
    // The first run stops at the replace question, as no answer is queued.
    e.Type("qso1").Keys({keys::kEnter});
    e.Run();
    ASSERT_FALSE(e.returned);  // waits at the question
    EXPECT_EQ(e.h.Text(15, 11, 47), " QSO1.MOR exists: replace it? <Y>_<N>");
    EXPECT_EQ(e.h.Fore(15, 11), 14);
    // The question uses the save question's colours and leaves the frame row below intact.
    EXPECT_EQ(e.h.CellAt(15, 11).attr, e.h.CellAt(14, 11).attr);             // the save question's colours
    EXPECT_EQ(e.h.Text(16, 10, 69), std::string(60, '\xCD')) << e.h.Dump();  // the frame stays whole
    EXPECT_EQ(e.h.ReadFile("QSO1.MOR"), old);

    // A second, fresh run goes through the same steps and then answers.
    Editing again("AB", kNewPracticeFile);
    again.h.WriteFile("QSO1.MOR", old);
    again.h.Press(keys::kEsc, 2);
    again.Type("qso1").Keys({keys::kEnter}).Keys(c.answer).Run();
    EXPECT_TRUE(again.returned) << again.h.Dump();
    EXPECT_EQ(again.saved, c.saved);
    EXPECT_EQ(again.h.ReadFile("QSO1.MOR"), c.qso1);
    if (c.saved && *c.saved != "QSO1.MOR") {
      EXPECT_EQ(again.h.ReadFile(*c.saved), "AB\r\n");
    }
    // The window's rows are whole again.
    EXPECT_EQ(again.h.RowText(15).find("exists"), std::string::npos);
    EXPECT_EQ(again.h.RowText(16).find("exists"), std::string::npos);
  }
}

TEST(EditText, TestAnswerIsSavedAsAResultFile) {
  Editing e("CQ DE", kTestAnswer);
  e.candidate = "CAND";
  // The candidate's name and the speed setting appear in the saved result line.
  e.h.app.settings.wpm = 12;
  e.h.Press(keys::kEsc, 2);
  e.Type("t1").Keys({keys::kEnter}).Run();
  EXPECT_TRUE(e.returned) << e.h.Dump();
  EXPECT_EQ(e.saved, "T1.MRR");
  EXPECT_EQ(e.h.ReadFile("T1.MRR"),
            "\"CAND\",\"Unknown\",\"12-12-2026\",\"10:00:00\",12,1,\"Unknown\",\"CQ DE\"\r\n");
}

// A full disk or a read-only folder under the names the fault picks.
void FailWrites(Harness& h, platform::ErrorNumber error, std::function<bool(std::string_view)> fails) {
  // Writes to names the predicate picks fail with the given error; all others go through.
  h.files.InjectWriteFault([error, fails](std::string_view name) {
    return fails(name) ? error : platform::ErrorNumber::kNoError;
  });
}

TEST(EditText, AFailedSaveKeepsTheTextUntilItIsSavedOrGivenUp) {
  using platform::ErrorNumber;
  struct Case {
    const char* what;
    ui::EditTarget target;
    ErrorNumber error;
    std::vector<testing_support::Keystrokes> keys;  // after the two Esc of the finish dialog
    std::optional<std::string> saved;
  };
  const Case cases[] = {
      // Past the message, give up at the retry question, then another name.
      {"answer, disk full, another name",
       kTestAnswer,
       ErrorNumber::kDiskFull,
       {"t1", keys::kEnter, "x", "x", "t2", keys::kEnter},
       "T2.MRR"},
      {"answer, read-only, another name",
       kTestAnswer,
       ErrorNumber::kPermissionDenied,
       {"t1", keys::kEnter, "x", keys::kEsc, "t2", keys::kEnter},
       "T2.MRR"},
      {"new file, another name",
       kNewPracticeFile,
       ErrorNumber::kDiskFull,
       {"t1", keys::kEnter, "x", "x", "t2", keys::kEnter},
       "T2.MOR"},
      {"old file, saved under a new name",
       kOldFile,
       ErrorNumber::kDiskFull,
       {keys::kEnter, "x", "x", "t2", keys::kEnter},
       "T2.MOR"},
      {"Esc, then N, then another name",
       kTestAnswer,
       ErrorNumber::kDiskFull,
       {"t1", keys::kEnter, "x", "x", keys::kEsc, "n", "t2", keys::kEnter},
       "T2.MRR"},
      {"blank name, Esc, then N, then another name",
       kTestAnswer,
       ErrorNumber::kDiskFull,
       {"t1", keys::kEnter, "x", "x", keys::kEnter, keys::kEsc, "n", "t2", keys::kEnter},
       "T2.MRR"},
      {"Esc, then Y leaves unsaved",
       kTestAnswer,
       ErrorNumber::kDiskFull,
       {"t1", keys::kEnter, "x", "x", keys::kEsc, "y"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editing e("CQ DE", c.target);
    FailWrites(e.h, c.error,
               [](std::string_view name) { return name.starts_with("T1") || name == "OLD.MOR"; });
    e.h.Press(keys::kEsc, 2);
    e.Keys(c.keys).Run();
    EXPECT_TRUE(e.returned) << e.h.Dump();
    EXPECT_EQ(e.saved, c.saved);
    if (c.saved) {
      EXPECT_NE(e.h.ReadFile(*c.saved).find("CQ DE"), std::string::npos);
    }
    // Exactly one file under either extension when saved, none otherwise: the failed attempts
    // leave no file counted here.
    EXPECT_EQ(e.h.files.ListNames("MRR").size() + e.h.files.ListNames("MOR").size(), c.saved ? 1u : 0u);
  }
}

// Whatever the failure, saving an answer names it, offers a retry, and a key
// other than R only gives up that attempt: the name question comes back and
// leaving asks before the answer is lost. The program never ends there.
TEST(EditText, EveryFailureOfAnAnswerSaveIsNamedAndOfferedARetry) {
  using platform::ErrorNumber;
  struct Case {
    ErrorNumber error;
    const char* says;
  };
  const Case cases[] = {
      {ErrorNumber::kPathNotFound, " Path not found "},  // ENOTDIR
      {ErrorNumber::kOutOfMemory, " Out of memory "},    // ENOMEM
      {ErrorNumber::kBadFileNameOrNumber, " Error 52 "},
      {ErrorNumber::kInputPastEnd, " Error 62 "},
      {ErrorNumber::kDiskFull, " Disk full "},
      {ErrorNumber::kDeviceIoError, " Disk I/O error, possibly bad disk media "},
  };
  // Esc, Esc, then the name T1, whose write fails.
  const std::vector<testing_support::Keystrokes> toTheSave = {keys::kEsc, keys::kEsc, "t1", keys::kEnter};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Editing shown("CQ DE");
    FailWrites(shown.h, c.error, [](std::string_view name) { return name.starts_with("T1"); });
    // The error's text shows on row 25 from column 10.
    shown.Keys(toTheSave).Run();
    EXPECT_EQ(shown.h.Text(25, 10, 9 + static_cast<int>(std::string_view(c.says).size())), c.says)
        << shown.h.Dump();

    Editing asked("CQ DE");
    FailWrites(asked.h, c.error, [](std::string_view name) { return name.starts_with("T1"); });
    // A key dismisses the message and the retry prompt follows.
    asked.Keys(toTheSave).Keys({"q"}).Run();
    EXPECT_NE(asked.h.RowText(25).find("<R> to retry, any other key to give up"), std::string::npos)
        << asked.h.Dump();

    Editing leaving("CQ DE");
    FailWrites(leaving.h, c.error, [](std::string_view name) { return name.starts_with("T1"); });
    // The second key gives up the attempt; Esc at the name question then asks before the answer is
    // lost.
    leaving.Keys(toTheSave).Keys({"q", "q", keys::kEsc}).Run();
    EXPECT_FALSE(leaving.returned);
    EXPECT_NE(leaving.h.RowText(15).find("will be lost"), std::string::npos) << leaving.h.Dump();

    Editing another("CQ DE");
    FailWrites(another.h, c.error, [](std::string_view name) { return name.starts_with("T1"); });
    another.Keys(toTheSave).Keys({"q", "q", "t2", keys::kEnter}).Run();
    EXPECT_TRUE(another.returned) << another.h.Dump();
    EXPECT_EQ(another.saved, "T2.MRR");
  }
}

// The working folder removed during the test: said so, not the name
// question again without a word; the answer is still not given up silently.
TEST(EditText, AFolderThatWentDuringTheTestIsNamed) {
  const std::vector<testing_support::Keystrokes> toTheSave = {keys::kEsc, keys::kEsc, "t1", keys::kEnter};
  Editing shown("CQ DE");
  // With the harness folder removed, any write fails.
  std::filesystem::remove_all(shown.h.Dir());
  shown.Keys(toTheSave).Run();
  EXPECT_EQ(shown.h.Text(25, 10, 27), " Folder not found ") << shown.h.Dump();

  Editing leaving("CQ DE");
  std::filesystem::remove_all(leaving.h.Dir());
  leaving.Keys(toTheSave).Keys({"q", "q", keys::kEsc}).Run();
  EXPECT_FALSE(leaving.returned);
  EXPECT_NE(leaving.h.RowText(15).find("will be lost"), std::string::npos) << leaving.h.Dump();
}

TEST(EditText, RetryingAFailedSaveWritesTheAnswer) {
  Editing e("CQ DE", kTestAnswer);
  int failures = 1;
  // The counter makes the first write fail and every later one succeed.
  e.h.files.InjectWriteFault([&failures](std::string_view) {
    return failures-- > 0 ? platform::ErrorNumber::kDiskFull : platform::ErrorNumber::kNoError;
  });
  e.h.Press(keys::kEsc, 2);
  // "x" dismisses the error message and "r" retries the same name.
  e.Type("t1").Keys({keys::kEnter, "x", "r"}).Run();
  EXPECT_TRUE(e.returned) << e.h.Dump();
  EXPECT_EQ(e.saved, "T1.MRR");
}

TEST(EditText, LeavingAfterAFailedSaveAsksInsideTheFrame) {
  struct Case {
    ui::EditTarget target;
    std::vector<testing_support::Keystrokes> failed;  // up to the save question after the failure
    std::string question;                             // on row 15 from column 11
    std::string saveQuestion;                         // on row 14 from column 11
  };
  const Case cases[] = {
      {kTestAnswer,
       {keys::kEsc, keys::kEsc, "t1", keys::kEnter, "x", "x"},
       " The answer will be lost. Leave anyway? <Y>_<N>",
       "Save test as:        .MRR?"},
      {kNewPracticeFile,
       {keys::kEsc, keys::kEsc, "t1", keys::kEnter, "x", "x"},
       " The text will be lost. Leave anyway? <Y>_<N>",
       "Save file as:        .MOR?"},
      {kOldFile,
       {keys::kEsc, keys::kEsc, keys::kEnter, "x", "x"},
       " The text will be lost. Leave anyway? <Y>_<N>",
       "Save file as:        .MOR?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question + " " + c.target.fileName);
    // Each run stops where its keys run dry.
    const auto editing = [&](const std::vector<testing_support::Keystrokes>& more) {
      auto e = std::make_unique<Editing>("CQ DE", c.target);
      FailWrites(e->h, platform::ErrorNumber::kDiskFull, [](std::string_view) { return true; });
      e->Keys(c.failed).Keys(more).Run();
      EXPECT_FALSE(e->returned);
      return e;
    };
    const auto atQuestion = editing({});
    EXPECT_EQ(atQuestion->h.Text(14, 11, 36), c.saveQuestion) << atQuestion->h.Dump();
    // Rows 15 and 16 as they were before the leave question, for comparison after it.
    const std::string inner = atQuestion->h.RowText(15);
    const std::string frame = atQuestion->h.RowText(16);
    EXPECT_EQ(atQuestion->h.Text(16, 10, 69), std::string(60, '\xCD'));

    const auto asking = editing({keys::kEsc});
    // The last column is inclusive: the question starts at column 11.
    const int last = 10 + static_cast<int>(c.question.size());
    EXPECT_EQ(asking->h.Text(15, 11, last), c.question) << asking->h.Dump();
    EXPECT_EQ(asking->h.Fore(15, 12), 14);
    EXPECT_EQ(asking->h.Back(15, 12), 3);
    EXPECT_EQ(asking->h.RowText(16), frame);

    const auto stayed = editing({keys::kEsc, "n"});
    // "n" restores row 15 and leaves the save question in place.
    EXPECT_EQ(stayed->h.RowText(15), inner);
    EXPECT_EQ(stayed->h.Text(14, 11, 36), c.saveQuestion);
  }
}

TEST(EditText, SecuredSystemNeedsTheSecuringPassword) {
  Editing e("ABC", kTestAnswer);
  e.h.app.systemSecured = true;
  e.h.app.securingPassword = "Secret1";
  // Esc then another key goes back to editing, so only the following two Escs reach the examiner
  // check.
  e.Keys({keys::kEsc, "q"});  // another key goes back to editing
  // A secured system asks for the securing password instead of finishing; a wrong one is refused
  // and asked again.
  e.Keys({keys::kEsc, keys::kEsc}).Type("wrong").Keys({keys::kEnter});
  e.Run();
  Harness& h = e.h;
  EXPECT_FALSE(e.returned);
  EXPECT_TRUE(h.app.systemSecured);
  EXPECT_NE(h.RowText(10).find(" Examiner "), std::string::npos) << h.Dump();
  EXPECT_EQ(h.Text(14, 15, 50), "Invalid password - try again        ");
  EXPECT_EQ(h.Text(12, 15, 29), "Your Password: ");

  Editing ok("ABC", kTestAnswer);
  ok.h.app.systemSecured = true;
  ok.h.app.securingPassword = "Secret1";
  // A wrong try followed by the right password unsecures the system, thanks the examiner, and goes
  // on to the save question.
  ok.Keys({keys::kEsc, keys::kEsc}).Type("wrong").Keys({keys::kEnter}).Type("Secret1").Keys({keys::kEnter});
  ok.Run();
  EXPECT_FALSE(ok.returned);  // waits at the save question
  EXPECT_FALSE(ok.h.app.systemSecured);
  EXPECT_EQ(ok.h.Text(12, 11, 67), "Unprotected: Thankyou" + std::string(36, ' '));
  EXPECT_EQ(ok.h.Text(14, 11, 36), "Save test as:        .MRR?");
}

}  // namespace
