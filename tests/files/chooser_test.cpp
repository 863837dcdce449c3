/*
 * Drives the file chooser and the listings built on it through the test harness. Each test writes
 * files into the harness directory, queues keystrokes, runs a chooser, listing or service inside
 * Harness::Run, and then reads the screen cells, the DIR.DIR listing file or the returned
 * ChosenFile. Run returning true means the call came to its end before the queued keys ran out.
 * Names are laid out six to a row in cells twelve columns wide, starting at row 7, column 4, with
 * 84 names to a page. Row 21 is kept for page notes and for notes about files left out.
 */
#include "files/chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/text_items.h"
#include "support/harness.h"

namespace {

using files::ChosenFile;
using files::FileChoice;
using files::FileListing;
using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kUp;
using testing_support::Harness;

// F%03d keeps every base four characters long up to 999, so 7 gives F007.MOR and 100 gives
// F100.MOR, each a valid DOS name.
std::string FileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.MOR", i);
  return name;
}

// Each file holds one E and a line end, so none is empty. Files are numbered from 1, matching the
// entry numbers the tests below expect.
void MakeFiles(Harness& h, int count) {
  for (int i = 1; i <= count; ++i) h.WriteFile(FileName(i), "E\r\n");
}

// Runs the chooser to its end; its answer, or nothing after Esc.
std::optional<ChosenFile> Choose(Harness& h, FileChoice choice) {
  std::optional<ChosenFile> chosen;
  // The result stays empty unless ChooseFile returns a value, and Run must also report that the
  // chooser finished with the queued keys.
  EXPECT_TRUE(h.Run([&] { chosen = files::ChooseFile(h.app, choice); }));
  return chosen;
}

TEST(DirectoryListing, HoldsOneColumnLineForEachDosName) {
  Harness h;
  h.WriteFile("AB.MOR", "");
  h.WriteFile("lesson1.mor", "E\r\n");
  h.WriteFile("X-1.MOR", "");
  h.WriteFile("TOOLONGNAME.MOR", "");  // base longer than 8
  h.WriteFile("A B.MOR", "");          // a blank is no DOS name character
  h.WriteFile("RESULT.MRR", "");
  h.WriteFile("NOTE.MORE", "");
  std::filesystem::create_directory(h.Dir() / "DIR.MOR");

  // A file line holds the base left-justified in eight columns, a blank, then the extension in
  // columns 9 to 11, so AB gives "AB       MOR". The filter keeps only such lines and drops the
  // heading and the total.
  const std::vector<std::string> lines = platform::SplitLines(files::DirectoryListing(h.files, "MOR"));
  std::vector<std::string> fileLines;
  for (const std::string& line : lines) {
    if (line.size() >= 12 && line.substr(9, 3) == "MOR") fileLines.push_back(line.substr(0, 12));
  }
  // RESULT.MRR and NOTE.MORE carry other extensions and DIR.MOR is a directory, so with the two
  // names above excluded only three pass. lesson1.mor is listed upper-cased.
  EXPECT_EQ(fileLines, (std::vector<std::string>{"AB       MOR", "LESSON1  MOR", "X-1      MOR"}));
  // The total on the last line counts only the listed names.
  EXPECT_NE(lines.back().find("3 file(s)"), std::string::npos);
}

TEST(ChooseFile, APlantedListingSymlinkIsReplacedNotWrittenThrough) {
  Harness h;
  Harness elsewhere;
  elsewhere.WriteFile("PRECIOUS", "keep me");
  // Both links point at a file in another harness's directory. DIR.DIR is the name the chooser
  // writes its listing to.
  std::filesystem::create_symlink(elsewhere.Dir() / "PRECIOUS", h.Dir() / "DIR.DIR");
  std::filesystem::create_symlink(elsewhere.Dir() / "PRECIOUS", h.Dir() / "SHADOW.MOR");
  h.WriteFile("AB.MOR", "");
  h.Press(kEsc);
  Choose(h, FileChoice::kPracticeFile);
  EXPECT_EQ(elsewhere.ReadFile("PRECIOUS"), "keep me");
  // symlink_status does not follow links, so this passes only if a plain DIR.DIR now stands where
  // the link was, while the check above shows the linked file kept its text. SHADOW.MOR, itself a
  // link, appears neither in the listing nor on screen.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(h.Dir() / "DIR.DIR")));
  EXPECT_EQ(h.ReadFile("DIR.DIR").find("SHADOW"), std::string::npos);  // not listed either
  EXPECT_EQ(h.Dump().find("SHADOW"), std::string::npos) << h.Dump();
}

TEST(ChooseFile, EmptyDirectoryGivesTheRefusedEmptyName) {
  Harness h;
  h.Press(kEnter).Press(" ");  // Enter, then the blank-name message
  const std::optional<ChosenFile> chosen = Choose(h, FileChoice::kPracticeFile);
  ASSERT_TRUE(chosen.has_value());
  // The refused empty name still carries the extension, so FileName gives ".MOR". The listing file
  // is written even for an empty directory.
  EXPECT_EQ(chosen->FileName(), ".MOR");
  EXPECT_EQ(chosen->base, "");
  EXPECT_TRUE(chosen->refused);
  EXPECT_TRUE(h.FileExists("DIR.DIR"));
}

TEST(ChooseFile, ListsNamesSixToARowAndChoosesWithTheExtension) {
  Harness h;
  h.WriteFile("AB.MOR", "");
  h.WriteFile("CD.MRR", "");
  h.Press(kEnter);
  std::optional<ChosenFile> chosen = Choose(h, FileChoice::kPracticeFile);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->FileName(), "AB.MOR");
  EXPECT_FALSE(chosen->refused);
  // AB fills a twelve-column cell at row 7, column 4, drawn in the note colours as the highlighted
  // entry.
  EXPECT_EQ(h.Text(7, 4, 15), "AB          ");
  EXPECT_EQ(h.Fore(7, 4), static_cast<int>(h.app.colours.noteFore));
  EXPECT_EQ(h.Back(7, 4), static_cast<int>(h.app.colours.noteBack));

  // The result-file choice lists .MRR names, so the same first-entry Enter now picks CD.MRR.
  h.Press(kEnter);
  chosen = Choose(h, FileChoice::kResultFile);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->FileName(), "CD.MRR");
}

TEST(ChooseFile, ArrowKeysWrapOverTheList) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int chosen;
  };
  // Nine files make two rows, entries 1 to 6 and 7 to 9. Down and Up step by six, Left and Right
  // by one. A step past 9 goes to entry 1, and a step below 1 goes to entry 9. For example, Right,
  // Right, Down goes 1, 2, 3, 9, and one more Down would reach 15, so it wraps to 1.
  const std::vector<Case> cases = {
      {{kDown}, 7},
      {{kDown, kDown}, 1},  // past N goes to entry 1
      {{kUp}, 9},
      {{kLeft}, 9},  // below 1 goes to entry N
      {{kLeft, kRight}, 1},
      {{kRight, kRight, kDown}, 9},
      {{kRight, kRight, kDown, kDown}, 1},        // 15 is past N
      {{platform::keys::kHome, "x", kRight}, 2},  // other keys change nothing
  };
  for (const auto& c : cases) {
    Harness h;
    MakeFiles(h, 9);
    for (const auto& key : c.keys) h.Press(key);
    h.Press(kEnter);
    const std::optional<ChosenFile> chosen = Choose(h, FileChoice::kPracticeFile);
    ASSERT_TRUE(chosen.has_value()) << c.keys.size();
    EXPECT_EQ(chosen->FileName(), FileName(c.chosen)) << c.keys.size();
  }
}

TEST(ChooseFile, TypedNamesGetTheCodesExtension) {
  for (const auto& [choice, expected] : std::vector<std::pair<FileChoice, std::string>>{
           {FileChoice::kPracticeFile, "LESSON1.MOR"}, {FileChoice::kResultFile, "LESSON1.MRR"}}) {
    Harness h;
    // 't' switches to typing a name. The prompt echoes the name as typed, while FileName
    // upper-cases it and adds MOR or MRR according to the choice.
    h.Type("tlesson1").Press(kEnter);
    const std::optional<ChosenFile> chosen = Choose(h, choice);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->FileName(), expected);
    EXPECT_FALSE(chosen->refused);
    EXPECT_EQ(h.Text(22, 11, 56), "Type File Name (Max 8 Alphanumerics) :-lesson1");
  }
}

TEST(ChooseFile, NameWithAHyphenIsListedButRefused) {
  Harness h;
  h.WriteFile("X-1.MOR", "");
  // The blank answers the refusal message that follows Enter picking X-1.
  h.Press(kEnter).Press(" ");
  const std::optional<ChosenFile> chosen = Choose(h, FileChoice::kPracticeFile);
  EXPECT_EQ(h.Text(7, 4, 6), "X-1");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_TRUE(chosen->refused);
}

TEST(ChooseFile, EscapeGivesNoFile) {
  Harness h;
  h.Press(kEsc);
  EXPECT_FALSE(Choose(h, FileChoice::kPracticeFile).has_value());
}

TEST(ListFiles, HighlightsNothingAndReadsNoKey) {
  for (const FileListing listing : {FileListing::kPracticeFiles, FileListing::kResultFiles}) {
    Harness h;
    h.WriteFile("AB.MOR", "");
    h.WriteFile("CD.MRR", "");
    EXPECT_TRUE(h.Run([&] { files::ListFiles(h.app, listing); }));
    EXPECT_EQ(h.Text(7, 4, 5), listing == FileListing::kPracticeFiles ? "AB" : "CD");
    // With no highlight, the first cell keeps foreground 7 instead of the note colours, and Run
    // finishes with no keys queued.
    EXPECT_EQ(h.Fore(7, 4), 7);
  }
}

TEST(CaptureFileList, OnlyWritesTheListing) {
  Harness h;
  h.WriteFile("AB.MOR", "");
  EXPECT_TRUE(h.Run([&] { files::CaptureFileList(h.app); }));
  // Row 7, where names would start, stays blank; only DIR.DIR receives the listing.
  EXPECT_EQ(h.RowText(7), std::string(80, ' '));
  EXPECT_NE(h.ReadFile("DIR.DIR").find("AB       MOR"), std::string::npos);
}

TEST(ChooseFile, LongListIsPagedSoEveryNameCanBeChosen) {
  Harness h;
  MakeFiles(h, 100);
  h.Press(kUp);  // to entry 100, on the second page
  h.Press(kEnter);
  const std::optional<ChosenFile> chosen = Choose(h, FileChoice::kPracticeFile);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->FileName(), "F100.MOR");
  EXPECT_EQ(h.Text(7, 4, 7), "F085");  // the second page starts with entry 85
  // A page holds 14 rows of six, 84 names. Entry 100 is the sixteenth on page two, index 15, so it
  // sits at row 7 + 15 / 6 = 9 and column 4 + 12 × (15 % 6) = 40, drawn in the note colours.
  EXPECT_EQ(h.Text(9, 40, 43), "F100");
  EXPECT_EQ(h.Fore(9, 40), static_cast<int>(h.app.colours.noteFore));
  EXPECT_NE(h.RowText(21).find("Page 2 of 2"), std::string::npos);
  // The rows below the note row hold no leftover names from page one.
  for (int row = 22; row <= 23; ++row) EXPECT_EQ(h.RowText(row).find("F0"), std::string::npos);

  Harness first;
  MakeFiles(first, 100);
  first.Press(kEnter);
  EXPECT_TRUE(Choose(first, FileChoice::kPracticeFile).has_value());
  // Entry 84 is index 83 on page one, so it sits at row 7 + 83 / 6 = 20 and column 4 + 12 × 5 =
  // 64.
  EXPECT_EQ(first.Text(20, 64, 67), "F084");
  EXPECT_NE(first.RowText(21).find("Page 1 of 2"), std::string::npos);
}

TEST(ChooseFile, NoteRowCountsTheFilesLeftOutForTheirNames) {
  struct Case {
    int dosNames;
    std::vector<std::string> others;
    std::string note;  // row 21 from column 4
  };
  // Lower-case MOR names, names with a blank and over-long names all count as left out; other
  // extensions do not. When the list needs paging, the count joins the page note as "1 file
  // unlisted".
  const Case cases[] = {
      {2,
       {"TOOLONGNAME.MOR", "my lesson.mor"},
       "2 files not listed: a name here must be a DOS name (8.3, no blanks)"},
      {2, {"A B.MOR"}, "1 file not listed: a name here must be a DOS name (8.3, no blanks)"},
      {100, {"A B.MOR"}, "Page 1 of 2 - move past the first or last name for more; 1 file unlisted"},
      {2, {"NOTE.TXT", "LESSON.MRR"}, ""},  // other kinds are not missing
  };
  for (const auto& c : cases) {
    Harness h;
    MakeFiles(h, c.dosNames);
    for (const std::string& name : c.others) h.WriteFile(name, "");
    h.Press(kEsc);
    EXPECT_FALSE(Choose(h, FileChoice::kPracticeFile).has_value());
    // Each note is padded with blanks out to the 77 columns from 4 to 80.
    EXPECT_EQ(h.Text(21, 4, 80), c.note + std::string(77 - c.note.size(), ' ')) << c.note;
  }
}

TEST(ChooseFile, LongListingShowsEveryPage) {
  Harness h;
  // Ninety files fill page one with entries 1 to 84 and leave six, F085 to F090, for page two, the
  // last of them at column 4 + 12 × 5 = 64.
  MakeFiles(h, 90);
  h.Press(" ");  // the "More" message between the pages
  EXPECT_TRUE(h.Run([&] { files::ListFiles(h.app, FileListing::kPracticeFiles); }));
  EXPECT_EQ(h.Text(7, 4, 7), "F085");
  EXPECT_EQ(h.Text(7, 64, 67), "F090");
}

TEST(FileListService, ListsPracticeOrResultFiles) {
  for (const auto& [key, heading, name] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"e", "List of Files ********.MRR in current directory:-", "CD"},
           {"x", "List of Files '********.MOR' in current directory:-", "AB"}}) {
    Harness h;
    h.WriteFile("AB.MOR", "");
    h.WriteFile("CD.MRR", "");
    // "e" picks the result files and "x" the practice files; the blank ends the listing.
    h.Type(key).Press(" ");
    EXPECT_TRUE(h.Run([&] { files::FileListService(h.app); }));
    EXPECT_EQ(h.Text(5, 10, 9 + static_cast<int>(heading.size())), heading);
    EXPECT_EQ(h.Text(7, 4, 5), name);
    EXPECT_NE(h.RowText(4).find("+++++ FILE LIST SERVICE +++++"), std::string::npos);
  }
}

TEST(FileListService, EscapeReturnsAtOnce) {
  Harness h;
  h.Press(kEsc);
  EXPECT_TRUE(h.Run([&] { files::FileListService(h.app); }));
  // Esc returns before any listing is captured, so DIR.DIR is never created.
  EXPECT_FALSE(h.FileExists("DIR.DIR"));
}

}  // namespace
