#include "app/program.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_trap.h"
#include "platform/errors.h"
#include "setup/setup_screen.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;
namespace keys = platform::keys;

bool ScreenHas(const Harness& h, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (h.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(Dispatch, EveryEntryCallsItsService) {
  struct Case {
    int menu, item;
    std::string shows;  // a text only that service puts on the screen first
    bool secured = false;
  };
  const Case cases[] = {
      {1, 1, "+++++ FILE LIST SERVICE +++++"},
      {1, 2, "+++++ FILE TYPING SERVICE +++++"},
      {1, 3, "+++++ FILE VIEW SERVICE +++++"},
      {1, 4, "+++++ FILE VIEW SERVICE +++++"},
      {1, 5, "+++++ FILE PRINT SERVICE +++++"},
      {1, 6, "+++++ FILE PRACTICE SERVICE +++++"},
      {1, 7, "+++++ FILE DELETE SERVICE +++++"},
      {1, 8, "+++++ EXAM FILE SERVICE +++++"},
      {1, 9, "+++++ LISTEN TO A FILE +++++"},
      {2, 1, "++++ RANDOM PRACTICE GROUPS ++++"},
      {2, 2, "+++++ TYPE AND LISTEN +++++"},
      {2, 3, "+++++ FILE PRACTICE SERVICE +++++"},
      {3, 1, "+++++++ RANDOM GROUP CODE TEST +++++++"},
      {3, 2, "+++++ EXAMS FROM FILES +++++"},
      {3, 3, "+++++++ LONG RANDOM GROUP CODE TEST +++++++"},
      {3, 4, "+++++++ CANADIAN AMATEUR RANDOM GROUP CODE TEST +++++++"},
      {4, 1, "+++++ Set Password +++++"},
      {4, 2, "+++++ Secure the System +++++"},
      {4, 3, "+++++ Open the System +++++"},
      {4, 2, "System ALREADY secured", true},  // the secured flag is handed on
      {4, 3, "System NOT secured", false},
      {5, 1, "+++++++ INITIAL SETUP +++++++"},
      {5, 5, "+++++++ INITIAL SETUP +++++++"},
      {6, 1, "+++++ Help - General - Getting Started +++++"},
      {6, 2, "+++++ Help - Learning - some suggestions +++++"},
      {6, 3, "+++++ Help - Setup +++++"},
      {6, 4, "+++++ Help - Type and Listen +++++"},
      {6, 5, "+++++ Help - Group Practice +++++"},
      {6, 6, "+++++ Help - Plain Language +++++"},
      {6, 7, "+++++ Help - File Service +++++"},
      {6, 8, "+++++ Help - Exams and Tests +++++"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.app.systemSecured = c.secured;
    // The Setup entries work on the settings file, which start-up writes on a first run.
    if (c.menu == 5) h.Run([&] { setup::LoadSettingsAtStartUp(h.app); });
    h.Run([&] { trainer::Dispatch(h.app, c.menu, c.item); });
    EXPECT_TRUE(ScreenHas(h, c.shows)) << c.menu << "," << c.item << "\n" << h.Dump();
  }
}

TEST(Dispatch, QuitEntriesEndTheLoopAndResumeCallsNothing) {
  struct Case {
    int menu, item;
    bool keepLooping;
  };
  const Case cases[] = {{1, 10, false}, {7, 1, false}, {7, 2, true}, {0, 0, true}};
  for (const auto& c : cases) {
    Harness h;
    bool keepLooping = !c.keepLooping;
    EXPECT_TRUE(h.Run([&] { keepLooping = trainer::Dispatch(h.app, c.menu, c.item); }));
    EXPECT_EQ(keepLooping, c.keepLooping) << c.menu << "," << c.item;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
  }
}

TEST(Dispatch, HelpQuitEndsTheProgram) {
  Harness h;
  EXPECT_THROW(trainer::Dispatch(h.app, 6, 9), core::ProgramExit);
}

// The highlighted title of the bar: the one on the highlighted background.
int HighlightedTitle(const Harness& h) {
  const int columns[] = {3, 11, 22, 30, 41, 49, 56};
  for (int t = 0; t < 7; ++t) {
    if (h.Back(2, columns[t] + 1) == 1) return t + 1;
  }
  return 0;
}

TEST(MainMenuLoop, BarComesBackOnTheRightTitle) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int highlighted;
    int currentMenu;
  };
  const Case cases[] = {
      {{keys::kEsc}, 1, 1},                              // Escape on the bar: Files
      {{"q", keys::kEsc}, 1, 1},                         // Escape in a list: Files
      {{"q", "r"}, 7, 7},                                // Quit -> Resume: Quit
      {{"h", "s", "k"}, 6, 6},                           // after a help page: Help
      {{keys::kRight, keys::kRight, keys::kEsc}, 1, 1},  // moved, then Escape
  };
  for (const auto& c : cases) {
    Harness h;
    for (const auto& key : c.keys) h.Press(key);
    EXPECT_FALSE(h.Run([&] { trainer::MainMenuLoop(h.app); }));
    EXPECT_EQ(HighlightedTitle(h), c.highlighted) << c.keys.size() << "\n" << h.Dump();
    EXPECT_EQ(h.app.currentMenu, c.currentMenu);
    EXPECT_EQ(h.Text(25, 10, 71), "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>");
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(h.RowText(row), std::string(80, ' ')) << row;
  }
}

TEST(MainMenuLoop, PlainLanguageAfterAnAbandonedListenRunsFilePractice) {
  Harness h;
  h.WriteFile("LESSON.MOR", "CQ CQ DE QQ0QQQ\r\n");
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
    EXPECT_EQ(h.keyboard.Pending(), 0u);
  }
}

TEST(MainMenuLoop, ClearsTheTestTextBeforeEachService) {
  Harness h;
  h.app.testText = "OLD TEST";
  h.Type("qr");
  h.Run([&] { trainer::MainMenuLoop(h.app); });
  EXPECT_EQ(h.app.testText, "");
}

TEST(StartUp, NoSettingsFileGivesTheColourSchemeTitleScreenAndHeader) {
  Harness h;
  h.app.colours = core::ColourScheme{};
  h.app.tables = core::Tables{};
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
  EXPECT_EQ(after.app.tables.menuTitle[7], "^Quit");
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
