/*
 * Tests how help sections are read from MORSECOM.TXT and shown, and how the help topics page
 * through them. Each test writes a help file into the harness folder, or points the app's data
 * directory elsewhere, then calls core::ShowHelpSection or help::ShowTopic and reads the screen
 * back row by row. ShowHelpSection takes its start row by reference and leaves it on the row after
 * the last one printed. As these tests use it, Harness::Run is true when the call returned and
 * false when it stopped for a key that was never typed.
 */
#include "help/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/error_trap.h"
#include "core/help_text.h"
#include "support/harness.h"

namespace {

using core::HelpSection;
using testing_support::Harness;

// A full empty row: blank rows compare equal to 80 blanks, so RowText gives the whole screen
// width.
const std::string kBlank(80, ' ');

// The row's text without its trailing blanks.
std::string Shown(const Harness& h, int row) {
  std::string text = h.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int Print(Harness& h, HelpSection section, int row) {
  // The row is moved past what was printed, so the value returned is the next free row.
  core::ShowHelpSection(h.app, section, row);
  return row;
}

TEST(ShowHelpSection, ItemsFollowTheFileRules) {
  Harness h;
  // Section 2 lies between the +++++2 and +++++3 markers. Each item loses its first four
  // characters; an unquoted comma ends an item, and blanks before an item go before the four are
  // cut, while quotes keep commas and blanks, so the four cut from the last line are its own
  // blanks.
  h.WriteFile("MORSECOM.TXT",
              "+++++1\r\n"
              "....section one\r\n"
              "+++++2\r\n"
              "xxxxFirst line\r\n"
              "abc\r\n"
              "....one,    ....two\r\n"
              "\"....quoted, with a comma\"\r\n"
              "   ....blanks before\r\n"
              "\"    four hidden blanks, then these\"\r\n"
              "+++++3\r\n"
              "....section three\r\n");
  // Seven items from row 5 fill rows 5 to 11, so the next free row is 12.
  const int next = Print(h, HelpSection::kCanadianTest, 5);  // section 2
  EXPECT_EQ(next, 12);
  EXPECT_EQ(Shown(h, 4), "");
  EXPECT_EQ(Shown(h, 5), "First line");
  EXPECT_EQ(Shown(h, 6), "");     // three characters: an empty row
  EXPECT_EQ(Shown(h, 7), "one");  // a comma ends the item
  EXPECT_EQ(Shown(h, 8), "two");  // the next item, without its leading blanks
  EXPECT_EQ(Shown(h, 9), "quoted, with a comma");
  EXPECT_EQ(Shown(h, 10), "blanks before");
  EXPECT_EQ(Shown(h, 11), "four hidden blanks, then these");
  EXPECT_EQ(Shown(h, 12), "");
  EXPECT_EQ(h.Fore(5, 1), 7);
  EXPECT_EQ(h.Back(5, 1), 1);
}

TEST(ShowHelpSection, MissingMarkersAndMissingFile) {
  const std::string file = "+++++4\n....four a\n....four b\n+++++5\n....five a\n....five b\n";
  struct Case {
    std::string file;
    HelpSection section;
    int rows;           // rows printed from row 10
    std::string shown;  // the first row printed
  };
  const Case cases[] = {
      {file, HelpSection::kQuickKeys, 2, "four a"},           // section 4, up to 5
      {file, HelpSection::kChangesForThisTest, 2, "five a"},  // 5: no end marker, to the end of the file
      {file, HelpSection::kTypeYourGroup, 0, ""},             // 8: no start marker, nothing
      {"+++++5\n....five\n+++++4\n....four\n", HelpSection::kQuickKeys, 0, ""},  // the end marker comes first
  };
  for (const auto& c : cases) {
    Harness h;
    h.WriteFile("MORSECOM.TXT", c.file);
    EXPECT_EQ(Print(h, c.section, 10), 10 + c.rows) << static_cast<int>(c.section);
    EXPECT_EQ(Shown(h, 10), c.shown) << static_cast<int>(c.section);
  }

  // Neither the working directory nor the data directory holds the file.
  Harness h;
  // The file is in neither the harness folder, whose path the no-file notice shows as the working
  // directory, nor the data directory given last in Devices.
  core::App app(core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, h.printer,
                              h.Dir() / "nowhere"});
  int row = 5;
  // With no file the call returns without waiting for a key, the row stays 5, the screen stays
  // blank and no sound is made.
  EXPECT_TRUE(h.Run([&] { core::ShowHelpSection(app, HelpSection::kQuickKeys, row); }));
  EXPECT_EQ(row, 5);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.RowText(r), kBlank) << r;
  EXPECT_TRUE(h.sound.events.empty());
}

TEST(ShowHelpSection, FallsBackToTheInstalledFileAndCutsOverlongSections) {
  Harness h;
  core::App app(
      core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, h.printer, h.Dir() / "data"});
  std::filesystem::create_directory(h.Dir() / "data");
  std::string longSection = "+++++6\n";
  for (int i = 1; i <= 30; ++i) longSection += "....line " + std::to_string(i) + "\n";
  longSection += "....and a very long line " + std::string(200, 'w') + "\n+++++7\n";
  h.WriteFile("data/MORSECOM.TXT", longSection);
  int row = 20;
  // Of 31 items starting on row 20 only rows 20 to 22 are printed, so the rest, the 200-character
  // line included, is never shown.
  core::ShowHelpSection(app, HelpSection::kPracticeFamilies, row);  // section 6, up to 7
  EXPECT_EQ(Shown(h, 20), "line 1");
  EXPECT_EQ(Shown(h, 22), "line 3");
  EXPECT_EQ(row, 23);
  EXPECT_EQ(h.RowText(23), kBlank);  // the message and prompt rows stay free
}

// The General topic's four pages and their messages, one key per page.
TEST(HelpMenu, GeneralShowsFourPagesEachEndingWithItsMessage) {
  // Section 5 is empty and marker 21 ends page three; the General topic shows sections 18, 19 and
  // 20, then 4, as its four pages.
  const std::string file =
      "+++++4\n....page four\n+++++5\n+++++18\n....page one\n+++++19\n....page two\n"
      "+++++20\n....page three\n+++++21\n";
  const std::string more = " More to come. Press <ANY KEY> to continue . . . ";
  const std::string last = " Press <ANY KEY> to continue . . . ";
  struct Page {
    int row;
    std::string text;
    std::string message;
  };
  const Page pages[] = {
      {5, "page one", more}, {5, "page two", more}, {6, "page three", more}, {6, "page four", last}};
  // With k keys typed the topic stops on page k+1, so Run is false while it waits for the next
  // key.
  for (int keys = 0; keys < 4; ++keys) {
    Harness h;
    h.WriteFile("MORSECOM.TXT", file);
    h.Type(std::string(static_cast<std::size_t>(keys), 'k'));
    EXPECT_FALSE(h.Run([&] { help::ShowTopic(h.app, help::Topic::kGeneral); }));
    const Page& page = pages[keys];
    EXPECT_EQ(Shown(h, page.row), page.text) << keys;
    EXPECT_EQ(h.Text(4, 17, 60), "+++++ Help - General - Getting Started +++++") << keys;
    // The message starts at column 10 and Text's end column is inclusive, so the span ends at 9
    // plus the message length.
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(page.message.size())), page.message) << keys;
  }
  Harness done;
  done.WriteFile("MORSECOM.TXT", file);
  done.Type("kkkk");
  EXPECT_TRUE(done.Run([&] { help::ShowTopic(done.app, help::Topic::kGeneral); }));
  for (int row = 5; row <= 22; ++row) EXPECT_EQ(done.RowText(row), kBlank) << row;
}

TEST(HelpMenu, EveryTopicShowsItsTitleAndFirstSection) {
  struct Case {
    help::Topic topic;
    std::string title;
    int titleRow;
    int section;
    int row;
  };
  const Case cases[] = {
      {help::Topic::kGeneral, "+++++ Help - General - Getting Started +++++", 4, 18, 5},
      {help::Topic::kLearning, "+++++ Help - Learning - some suggestions +++++", 4, 25, 5},
      {help::Topic::kSetup, "+++++ Help - Setup +++++", 4, 23, 5},
      {help::Topic::kTypeAndListen, "+++++ Help - Type and Listen +++++", 4, 24, 6},
      {help::Topic::kGroupPractice, "+++++ Help - Group Practice +++++", 4, 28, 5},
      {help::Topic::kPlainLanguage, "+++++ Help - Plain Language +++++", 4, 27, 5},
      {help::Topic::kFileService, "+++++ Help - File Service +++++", 4, 21, 5},
      {help::Topic::kExams, "+++++ Help - Exams and Tests +++++", 3, 15, 5},
  };
  std::string file;
  // Sections 1 to 33 each hold one item naming its number, so the row checked shows which section
  // a topic starts with.
  for (int s = 1; s <= 33; ++s)
    file += "+++++" + std::to_string(s) + "\n....section " + std::to_string(s) + "\n";
  for (const auto& c : cases) {
    Harness h;
    h.WriteFile("MORSECOM.TXT", file);
    EXPECT_FALSE(h.Run([&] { help::ShowTopic(h.app, c.topic); })) << c.title;
    // The Exams title sits on row 3 and Type and Listen's first section on row 6; every other
    // topic uses rows 4 and 5.
    EXPECT_NE(h.RowText(c.titleRow).find(c.title), std::string::npos) << c.title;
    EXPECT_EQ(Shown(h, c.row), "section " + std::to_string(c.section)) << c.title;
  }
  // The Learning topic closes with the greeting.
  Harness learning;
  learning.WriteFile("MORSECOM.TXT", file);
  // One key moves past the first page; the greeting then takes row 25 from column 10.
  learning.Type("k");
  EXPECT_FALSE(learning.Run([&] { help::ShowTopic(learning.app, help::Topic::kLearning); }));
  EXPECT_EQ(learning.Text(25, 10, 32), " 73 ES TNX DE QQ0QQQ/MM");
}

TEST(HelpMenu, QuitShowsTheThankYouScreenOnBlackAndEnds) {
  Harness h;
  // A narrowed print area set beforehand must be back to the full rows 1 to 25 after the quit
  // screen.
  h.screen.SetPrintArea(5, 20);
  // QuitScreen ends the program by throwing ProgramExit, so nothing after it in the caller runs.
  EXPECT_THROW(help::QuitScreen(h.app), core::ProgramExit);
  EXPECT_EQ(h.Text(10, 18, 53), "Thank you for using Quorvel SoftWare");
  EXPECT_NE(Shown(h, 11), "");
  EXPECT_NE(Shown(h, 13), "");
  for (int row : {1, 10, 25}) EXPECT_EQ(h.Back(row, 1), 0) << row;
  EXPECT_EQ(h.screen.AreaTop(), 1);
  EXPECT_EQ(h.screen.AreaBottom(), 25);
}

// With no help text in the folder and none installed, every topic says where
// it looked instead of showing blank pages, and one key leaves it.
TEST(HelpMenu, WithoutAHelpFileEveryTopicSaysWhereItLooked) {
  const std::string longName(90, 'd');
  // The second directory, with its 90-character name, makes the shown path longer than 77
  // characters so it must be cut.
  for (const std::string& dataDir : {std::string("nowhere"), longName + "/share"}) {
    for (int topic = 0; topic <= static_cast<int>(help::Topic::kExams); ++topic) {
      SCOPED_TRACE(dataDir + " topic " + std::to_string(topic));
      Harness h;
      const std::filesystem::path installed = h.Dir() / dataDir;
      core::App app(
          core::Devices{h.screen, h.keyboard, h.sound, h.clock, h.random, h.files, h.printer, installed});
      // A key typed in advance is taken by the no-file notice, so the topic returns and Run is
      // true.
      h.Press(" ");
      EXPECT_TRUE(h.Run([&] { help::ShowTopic(app, static_cast<help::Topic>(topic)); }));

      Harness shown;
      core::App showing(core::Devices{shown.screen, shown.keyboard, shown.sound, shown.clock, shown.random,
                                      shown.files, shown.printer, installed});
      EXPECT_FALSE(shown.Run([&] { help::ShowTopic(showing, static_cast<help::Topic>(topic)); }));
      EXPECT_EQ(Shown(shown, 6), "There is no help text: MORSECOM.TXT is in neither of these folders:");
      EXPECT_EQ(Shown(shown, 7), "   " + shown.Dir().string());
      // A path up to 77 characters is shown whole; a longer one becomes "..." and its last 74
      // characters, 77 in all, so with the three-blank indent it fits the 80 columns.
      const std::string installedShown =
          installed.string().size() <= 77 ? installed.string()
                                          : "..." + installed.string().substr(installed.string().size() - 74);
      EXPECT_EQ(Shown(shown, 8), "   " + installedShown) << shown.Dump();
      EXPECT_EQ(shown.Text(25, 10, 44), " Press <ANY KEY> to continue . . . ");
    }
  }
}

}  // namespace
