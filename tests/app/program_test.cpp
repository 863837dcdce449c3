/*
 * Tests the trainer's top level: the service behind each main-menu entry, the main menu loop,
 * start-up and the whole program, each in a fresh Harness fed with scripted keys. Entries are
 * looked up by their on-screen labels, with '^' before the hot letter, and each service is
 * recognised by a heading that it alone prints. The result of h.Run tells whether the code
 * finished before the keys ran out. The loop tests expect it not to finish while left on the bar,
 * and to finish once a Quit entry is chosen.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/error_trap.h"
#include "platform/errors.h"
#include "setup/setup_screen.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;
namespace keys = platform::keys;

// Searches each row separately, so text split across two rows is not found.
bool ScreenHas(const Harness& h, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (h.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The entry with this label in the list of the title with this one.
const trainer::MenuEntry& Entry(std::string_view title, std::string_view label) {
  // The first title and label that match win; the error names both, so a mistyped case fails with
  // a readable message.
  for (const trainer::MainMenu& menu : trainer::MainMenus()) {
    if (menu.title != title) continue;
    for (const trainer::MenuEntry& entry : menu.entries) {
      if (entry.label == label) return entry;
    }
  }
  throw std::invalid_argument("no entry " + std::string(label) + " under " + std::string(title));
}

TEST(MainMenus, EveryEntryCallsItsService) {
  struct Case {
    std::string_view title, label;
    std::string shows;  // a text only that service puts on the screen first
    // Set before the service runs; the two Secure and Open pairs show the same entry printing a
    // different message depending on this flag.
    bool secured = false;
  };
  const Case cases[] = {
      {"^Files", "^List", "+++++ FILE LIST SERVICE +++++"},
      {"^Files", "^Type new", "+++++ FILE TYPING SERVICE +++++"},
      {"^Files", "^View contents", "+++++ FILE VIEW SERVICE +++++"},
      {"^Files", "Edi^t contents", "+++++ FILE VIEW SERVICE +++++"},
      {"^Files", "^Print", "+++++ FILE PRINT SERVICE +++++"},
      {"^Files", "Pra^ctice", "+++++ FILE PRACTICE SERVICE +++++"},
      {"^Files", "^Delete", "+++++ FILE DELETE SERVICE +++++"},
      {"^Files", "^Exam Files", "+++++ EXAM FILE SERVICE +++++"},
      {"^Files", "Liste^n", "+++++ LISTEN TO A FILE +++++"},
      {"^Practice", "^Groups", "++++ RANDOM PRACTICE GROUPS ++++"},
      {"^Practice", "^Type and listen", "+++++ TYPE AND LISTEN +++++"},
      {"^Practice", "^Plain language", "+++++ FILE PRACTICE SERVICE +++++"},
      {"^Tests", "^Random", "+++++++ RANDOM GROUP CODE TEST +++++++"},
      {"^Tests", "^File", "+++++ EXAMS FROM FILES +++++"},
      {"^Tests", "^Long Blocks", "+++++++ LONG RANDOM GROUP CODE TEST +++++++"},
      {"^Tests", "R. A. ^Canada", "+++++++ CANADIAN AMATEUR RANDOM GROUP CODE TEST +++++++"},
      {"^Examiner", "^New Password", "+++++ Set Password +++++"},
      {"^Examiner", "^Secure system", "+++++ Secure the System +++++"},
      {"^Examiner", "^Open system", "+++++ Open the System +++++"},
      {"^Examiner", "^Secure system", "System ALREADY secured", true},  // the secured flag is handed on
      {"^Examiner", "^Open system", "System NOT secured", false},
      {"^Setup", "^W.P.M.", "+++++++ INITIAL SETUP +++++++"},
      {"^Setup", "Calibrate ^Speed", "+++++++ INITIAL SETUP +++++++"},
      {"^Help", "^General and Getting Started", "+++++ Help - General - Getting Started +++++"},
      {"^Help", "^Learning - some suggestions", "+++++ Help - Learning - some suggestions +++++"},
      {"^Help", "^Setup", "+++++ Help - Setup +++++"},
      {"^Help", "^Type and Listen ", "+++++ Help - Type and Listen +++++"},
      {"^Help", "Group ^Practice", "+++++ Help - Group Practice +++++"},
      {"^Help", "^QSO's and Plain Language", "+++++ Help - Plain Language +++++"},
      {"^Help", "^File Service", "+++++ Help - File Service +++++"},
      {"^Help", "^Exams and Tests", "+++++ Help - Exams and Tests +++++"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.app.systemSecured = c.secured;
    // The Setup entries work on the settings file, which start-up writes on a first run.
    if (c.title == "^Setup") h.Run([&] { setup::LoadSettingsAtStartUp(h.app); });
    h.Run([&] { Entry(c.title, c.label).service(h.app); });
    EXPECT_TRUE(ScreenHas(h, c.shows)) << c.title << "," << c.label << "\n" << h.Dump();
  }
}

TEST(MainMenus, QuitEntriesEndTheLoopAndResumeCallsNothing) {
  struct Case {
    std::string_view title, label;
    bool keepLooping;
  };
  const Case cases[] = {{"^Files", "^Quit", false}, {"^Quit", "^Quit", false}, {"^Quit", "^Resume", true}};
  for (const auto& c : cases) {
    Harness h;
    // Starts at the opposite of the expected value, so a service that never assigned it would fail
    // the check.
    bool keepLooping = !c.keepLooping;
    EXPECT_TRUE(h.Run([&] { keepLooping = Entry(c.title, c.label).service(h.app); }));
    EXPECT_EQ(keepLooping, c.keepLooping) << c.title << "," << c.label;
    // None of these services draws anything, so all 25 rows stay blank.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
  }
}

TEST(MainMenus, HelpQuitEndsTheProgram) {
  Harness h;
  // Unlike the other Quit entries, this one ends the program by throwing rather than returning
  // false.
  EXPECT_THROW(Entry("^Help", "^Quit").service(h.app), core::ProgramExit);
}

// The highlighted title of the bar: the one on the highlighted background.
int HighlightedTitle(const Harness& h) {
  // The same title columns as the bar test; col + 1 is read so the check relies on the title's
  // body rather than its hot letter, and 0 means no title is highlighted.
  const int columns[] = {3, 11, 22, 30, 41, 49, 56};
  for (int t = 0; t < 7; ++t) {
    if (h.Back(2, columns[t] + 1) == 1) return t + 1;
  }
  return 0;
}

TEST(MainMenuLoop, BarComesBackOnTheRightTitle) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int highlighted;  // the title the bar comes back on
  };
  // Escape, from the bar or from a list, brings the bar back on Files; a chosen entry brings it
  // back on that entry's own title.
  const Case cases[] = {
      {{keys::kEsc}, 1},                              // Escape on the bar: Files
      {{"q", keys::kEsc}, 1},                         // Escape in a list: Files
      {{"q", "r"}, 7},                                // Quit -> Resume: Quit
      {{"h", "s", "k"}, 6},                           // after a help page: Help
      {{keys::kRight, keys::kRight, keys::kEsc}, 1},  // moved, then Escape
  };
  for (const auto& c : cases) {
    Harness h;
    for (const auto& key : c.keys) h.Press(key);
    // Run reports false because the loop is still waiting on the bar when the keys run out.
    EXPECT_FALSE(h.Run([&] { trainer::MainMenuLoop(h.app); }));
    EXPECT_EQ(HighlightedTitle(h), c.highlighted) << c.keys.size() << "\n" << h.Dump();
    EXPECT_EQ(h.Text(25, 10, 71), "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>");
    // Rows 3..24 must be blank, while the prompt line stays on row 25.
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
  }
}

TEST(MainMenuLoop, PlainLanguageAfterAnAbandonedListenRunsFilePractice) {
  Harness h;
  h.WriteFile("LESSON.MOR", "CQ CQ DE QQ0QQQ\r\n");
  // 'fn' opens Files Listen, Escape abandons it, and 'pp' then chooses Practice Plain language,
  // which must run file practice rather than resume the listen service.
  h.Type("fn").Press(keys::kEsc).Type("pp");
  EXPECT_FALSE(h.Run([&] { trainer::MainMenuLoop(h.app); }));
  EXPECT_TRUE(ScreenHas(h, "+++++ FILE PRACTICE SERVICE +++++")) << h.Dump();
  EXPECT_FALSE(ScreenHas(h, "LISTEN TO A FILE"));
}

TEST(MainMenuLoop, QuitEntriesLeaveTheLoop) {
  for (const std::string keys : {"fq", "qq", "FQ"}) {
    Harness h;
    h.Type(keys);
    EXPECT_TRUE(h.Run([&] { trainer::MainMenuLoop(h.app); })) << keys;
    // Quitting must also consume every typed key, leaving none pending.
    EXPECT_EQ(h.keyboard.Pending(), 0u);
  }
}

TEST(StartUp, NoSettingsFileGivesTheColourSchemeTitleScreenAndHeader) {
  Harness h;
  // Default colours and tables, together with a harness without a settings file, make start-up
  // take its first-run path.
  h.app.colours = core::ColourScheme{};
  h.app.tables = core::Tables{};
  // Start-up stops on a 40-column title screen until a key is pressed; the second harness supplies
  // 'x' and then expects colour mode, filled tables, an 80-column screen, a header, and rows 3..25
  // blank on background 1.
  EXPECT_FALSE(h.Run([&] { trainer::StartUp(h.app); }));  // waits on the title screen
  EXPECT_EQ(h.screen.Cols(), 40);
  EXPECT_EQ(h.Text(14, 12, 29), "MORSE CODE PROGRAM");

  Harness after;
  after.app.colours = core::ColourScheme{};
  after.app.tables = core::Tables{};
  after.Type("x");
  EXPECT_TRUE(after.Run([&] { trainer::StartUp(after.app); }));
  EXPECT_EQ(after.app.settings.colour, core::ColourMode::kColour);
  EXPECT_EQ(after.app.colours.screenBack, platform::Colour::kLightBlue);
  EXPECT_EQ(after.app.tables.practiceGroups[1], "EISH5-V");
  EXPECT_EQ(after.screen.Cols(), 80);
  EXPECT_EQ(after.Text(1, 13, 59), "++++ Quorvel's MORSE CODE Software Program ++++");
  EXPECT_EQ(after.Back(2, 1), 3);
  for (int row = 3; row <= 25; ++row) {
    EXPECT_EQ(after.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(after.Back(row, 1), 1) << row;
  }
  EXPECT_FALSE(after.screen.CursorVisible());
}

TEST(RunProgram, QuitShowsTheExitScreenOnBlack) {
  // 'x' passes the title screen, then 'qq' or 'fq' picks a Quit entry; the program ends by
  // throwing ProgramExit after drawing its exit screen on background 0.
  for (const std::string keys : {"xqq", "xfq"}) {
    Harness h;
    h.Type(keys);
    EXPECT_THROW(h.Run([&] { trainer::RunProgram(h.app); }), core::ProgramExit) << keys;
    EXPECT_NE(h.RowText(11).find("Quorvel Software, 12 Harbour Road, Port Elm"), std::string::npos);
    EXPECT_EQ(h.Text(13, 16, 32), "         E-mail: ");
    for (int row : {1, 2, 11, 25}) EXPECT_EQ(h.Back(row, 1), 0) << row;
    EXPECT_EQ(h.Fore(11, 30), 7);
  }
}

}  // namespace
