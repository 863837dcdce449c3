#include "core/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "core/screen_layout.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;

const std::string kBlankRow(80, ' ');

TEST(PromptText, CatalogueTextsHaveTheirLengths) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"Version 3", 62}, {"DisTest", 131}, {"2", 41},     {"Any", 30}, {"A+B", 120},     {"C", 74},
      {"FileM", 58},     {"QK", 120},      {"ChoN", 53},  {"Chg", 55}, {"FileName", 49}, {"IG", 57},
      {"Insert", 60},    {"Dsp", 56},      {"Abort", 59}, {"Pl", 58},  {"RG", 64},       {"RT", 53},
      {"SC", 53},        {"T", 120},       {"Ty", 47},    {"", 0},
  };
  for (const auto& [code, length] : cases) EXPECT_EQ(core::PromptText(code).size(), length) << code;
}

TEST(PromptText, SharedTailsAndUnknownCodes) {
  EXPECT_EQ(core::PromptText("FileM"), " Press <ESC> for the Menu, any other key to continue. . . ");
  EXPECT_EQ(core::PromptText("Ty"), " Type in your choice, <ESC> for Main Menu. . . ");
  EXPECT_EQ(core::PromptText("version 3"), "version 3");
  EXPECT_EQ(core::PromptText("Press a key"), "Press a key");
}

TEST(ShowPrompt, LongPromptsSplitAfterSixtyCharacters) {
  struct Case {
    std::string code;
    std::string row24;
    std::string row25;
  };
  const Case cases[] = {
      {"DisTest", "Use <PAGE UP_DOWN> or <UP_DOWN> to scroll . . .             ",
       "<R>esults, <P>rint                            <ESC> for Main Menu. . . "},
      {"A+B", " Use Arrows to select, or press <T> to Type the File name,  ",
       " then press <ENTER> to confirm your choice, or <ESC> . . .  "},
      {"C", " Press <C> for continuous, any other key for typing between ", " symbols. . . "},
      {"QK", "  QuickKeys  :  [AR]=+  :  [AS]=$  :  [BT]==  :  [SOS]=*  : ",
       "        \"='  :  [SK]=_  :  [KA]=%  :  [KN]=(  :  [Err]=!  : "},
      {"T", " Type in a single choice or multiple groups. . .            ",
       " or type in <E> to Edit Group 9 or <ESC> for Main Menu. . . "},
      {std::string(71, 'a'), std::string(60, 'a'), std::string(11, 'a')},
  };
  for (const auto& c : cases) {
    Harness h;
    core::ShowPrompt(h.app, c.code);
    EXPECT_EQ(h.Text(24, 10, 69), c.row24) << c.code;
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.row25.size())), c.row25) << c.code;
    EXPECT_EQ(h.Text(24, 1, 9), std::string(9, ' '));
    EXPECT_EQ(h.Back(24, 1), 3) << c.code;
    EXPECT_EQ(h.Fore(25, 10), 15) << c.code;
    EXPECT_EQ(h.Back(25, 80), 3) << c.code;
  }
}

TEST(ShowPrompt, ShortPromptUsesRowTwentyFiveAndRowTwentyFourKeepsCallersBackground) {
  Harness h;
  h.screen.SetColour(platform::Colour::kLightGrey,
                     platform::Colour::kRed);  // the caller's colours blank row 24
  const std::string seventy(70, 'b');
  core::ShowPrompt(h.app, seventy);
  EXPECT_EQ(h.RowText(24), kBlankRow);
  EXPECT_EQ(h.Back(24, 40), 4);
  EXPECT_EQ(h.Text(25, 10, 79), seventy);
  EXPECT_EQ(h.Back(25, 1), 3);

  core::ShowPrompt(h.app, "Version 3");
  EXPECT_EQ(h.Text(25, 10, 71), "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>");
  core::ShowPrompt(h.app, "version 3");
  EXPECT_EQ(h.Text(25, 10, 18), "version 3");
}

TEST(ShowPrompt, EmptyCodeBlanksBothRowsInCallersColours) {
  Harness h;
  core::ShowPrompt(h.app, "T");
  h.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kMagenta);
  core::ShowPrompt(h.app, "");
  EXPECT_EQ(h.RowText(24), kBlankRow);
  EXPECT_EQ(h.RowText(25), kBlankRow);
  EXPECT_EQ(h.Back(24, 1), 5);
  EXPECT_EQ(h.Back(25, 80), 5);
}

TEST(ShowPrompt, AbortHintGoesOnRowTwentyTwoAndLeavesPromptRowsAlone) {
  Harness h;
  core::ShowPrompt(h.app, "T");
  const platform::TextScreen before = h.screen;
  core::ShowPrompt(h.app, "Abort");
  EXPECT_EQ(h.Text(22, 10, 68), "To abort, hold down <ESC> to end of next character . . .   ");
  EXPECT_EQ(h.Fore(22, 10), static_cast<int>(h.app.colours.noteFore));
  EXPECT_EQ(h.Back(22, 10), static_cast<int>(h.app.colours.noteBack));
  for (int row : {24, 25}) {
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(h.CellAt(row, col), before.CellAt(row, col));
  }
}

TEST(ShowPrompt, EditShowsTheEditorKeys) {
  Harness h;
  core::ShowPrompt(h.app, "Edit");
  EXPECT_EQ(h.Text(24, 5, 76), "EDIT with alphanumerics, <Page_up/down>, <Up/down>, <Left/right>, <Del>,");
  EXPECT_EQ(h.Text(25, 5, 76), "<Home>, <End>, <Del>, <Backspace>.            Press <ESC> when finished.");
  EXPECT_EQ(h.Back(24, 1), 3);
  EXPECT_EQ(h.Fore(25, 5), 15);
}

TEST(ShowPrompt, AlwaysLeavesNormalColours) {
  for (const std::string code : {"", "Abort", "Edit", "Version 3", "DisTest", "anything"}) {
    Harness h;
    h.screen.SetColour(platform::Colour::kYellow, platform::Colour::kGreen);
    core::ShowPrompt(h.app, code);
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey) << code;
    EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue) << code;
  }
}

}  // namespace
