/*
 * Checks the prompt catalogue and where ShowPrompt and ShowPromptText place text on the bottom
 * rows. A text of up to 70 characters goes on row 25 from column 10. A longer one is split by
 * count: its first 60 characters go on row 24 and the rest on row 25. kNone blanks both rows,
 * kAbortHint writes on row 22 and leaves them alone, and kEditorKeys starts both rows at column 5.
 * The last test checks that every tested prompt, whatever the colours before, leaves light grey on
 * blue.
 */
#include "core/prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/screen_layout.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;

const std::string kBlankRow(80, ' ');

using core::Prompt;

// Every prompt, each once: only kNone is empty.
TEST(PromptText, CatalogueTextsHaveTheirLengths) {
  // The lengths pin every catalogue entry, and kNone's length of 0 marks it as the only empty one.
  const std::pair<Prompt, std::size_t> cases[] = {
      {Prompt::kMenuKeys, 62},         {Prompt::kResultsKeys, 131}, {Prompt::kEnterTwice, 41},
      {Prompt::kAnyKeyToListen, 30},   {Prompt::kChooseFile, 120},  {Prompt::kContinuousOrTyping, 74},
      {Prompt::kMenuOrContinue, 58},   {Prompt::kQuickKeys, 120},   {Prompt::kSetupKeys, 53},
      {Prompt::kMakeChanges, 55},      {Prompt::kTypeFileName, 49}, {Prompt::kIndividualOrGroups, 57},
      {Prompt::kInsertSpaces, 60},     {Prompt::kDisplay, 56},      {Prompt::kAbortHint, 59},
      {Prompt::kPlayAgain, 58},        {Prompt::kMoreGroups, 64},   {Prompt::kRetype, 53},
      {Prompt::kSingleCharacters, 53}, {Prompt::kGroupChoice, 120}, {Prompt::kTypeChoice, 47},
      {Prompt::kEditorKeys, 144},      {Prompt::kNone, 0},
  };
  for (const auto& [prompt, length] : cases) {
    EXPECT_EQ(core::PromptText(prompt).size(), length) << static_cast<int>(prompt);
  }
}

TEST(PromptText, SharedTails) {
  // These two are compared in full, not by length, so a change of wording is caught.
  EXPECT_EQ(core::PromptText(Prompt::kMenuOrContinue),
            " Press <ESC> for the Menu, any other key to continue. . . ");
  EXPECT_EQ(core::PromptText(Prompt::kTypeChoice), " Type in your choice, <ESC> for Main Menu. . . ");
}

TEST(ShowPrompt, LongPromptsSplitAfterSixtyCharacters) {
  struct Case {
    std::optional<Prompt> prompt;  // none: the caller's text row24 + row25
    std::string row24;
    std::string row25;
  };
  // Each row24 is exactly 60 characters, the part before the split. Row25 holds the rest, at most
  // 71 characters to reach column 80. The split falls at a count, not at a word, so kQuickKeys'
  // second row starts with blanks.
  const Case cases[] = {
      {Prompt::kResultsKeys, "Use <PAGE UP_DOWN> or <UP_DOWN> to scroll . . .             ",
       "<R>esults, <P>rint                            <ESC> for Main Menu. . . "},
      {Prompt::kChooseFile, " Use Arrows to select, or press <T> to Type the File name,  ",
       " then press <ENTER> to confirm your choice, or <ESC> . . .  "},
      {Prompt::kContinuousOrTyping, " Press <C> for continuous, any other key for typing between ",
       " symbols. . . "},
      {Prompt::kQuickKeys, "  QuickKeys  :  [AR]=+  :  [AS]=$  :  [BT]==  :  [SOS]=*  : ",
       "        \"='  :  [SK]=_  :  [KA]=%  :  [KN]=(  :  [Err]=!  : "},
      {Prompt::kGroupChoice, " Type in a single choice or multiple groups. . .            ",
       " or type in <E> to Edit Group 9 or <ESC> for Main Menu. . . "},
      {std::nullopt, std::string(60, 'a'), std::string(11, 'a')},
  };
  for (const auto& c : cases) {
    Harness h;
    if (c.prompt) {
      core::ShowPrompt(h.app, *c.prompt);
    } else {
      core::ShowPromptText(h.app, c.row24 + c.row25);
    }
    // Columns 10 to 69 are the 60 characters of the first part.
    EXPECT_EQ(h.Text(24, 10, 69), c.row24) << c.row24;
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.row25.size())), c.row25) << c.row24;
    // Columns 1 to 9 of row 24 hold no text but are painted in the prompt background, 3.
    EXPECT_EQ(h.Text(24, 1, 9), std::string(9, ' '));
    EXPECT_EQ(h.Back(24, 1), 3) << c.row24;
    EXPECT_EQ(h.Fore(25, 10), 15) << c.row24;
    EXPECT_EQ(h.Back(25, 80), 3) << c.row24;
  }
}

TEST(ShowPrompt, ShortPromptUsesRowTwentyFiveAndRowTwentyFourKeepsCallersBackground) {
  Harness h;
  // The red background is the caller's; a short prompt blanks row 24 in it (4) while row 25 takes
  // the prompt background (3).
  h.screen.SetColour(platform::Colour::kLightGrey,
                     platform::Colour::kRed);  // the caller's colours blank row 24
  const std::string seventy(70, 'b');
  core::ShowPromptText(h.app, seventy);
  EXPECT_EQ(h.RowText(24), kBlankRow);
  EXPECT_EQ(h.Back(24, 40), 4);
  EXPECT_EQ(h.Text(25, 10, 79), seventy);
  EXPECT_EQ(h.Back(25, 1), 3);

  core::ShowPrompt(h.app, Prompt::kMenuKeys);
  EXPECT_EQ(h.Text(25, 10, 71), "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>");
  // A shorter text after a longer one is also written from column 10.
  core::ShowPromptText(h.app, "version 3");
  EXPECT_EQ(h.Text(25, 10, 18), "version 3");
}

TEST(ShowPrompt, NoneBlanksBothRowsInCallersColours) {
  Harness h;
  core::ShowPrompt(h.app, Prompt::kGroupChoice);
  h.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kMagenta);
  // kNone after a two-row prompt blanks both rows in the caller's magenta (5), leaving nothing of
  // the earlier prompt.
  core::ShowPrompt(h.app, Prompt::kNone);
  EXPECT_EQ(h.RowText(24), kBlankRow);
  EXPECT_EQ(h.RowText(25), kBlankRow);
  EXPECT_EQ(h.Back(24, 1), 5);
  EXPECT_EQ(h.Back(25, 80), 5);
}

TEST(ShowPrompt, AbortHintGoesOnRowTwentyTwoAndLeavesPromptRowsAlone) {
  Harness h;
  core::ShowPrompt(h.app, Prompt::kGroupChoice);
  // The screen is copied so rows 24 and 25 can be compared cell by cell after the hint.
  const platform::TextScreen before = h.screen;
  core::ShowPrompt(h.app, Prompt::kAbortHint);
  EXPECT_EQ(h.Text(22, 10, 68), "To abort, hold down <ESC> to end of next character . . .   ");
  // The hint uses the scheme's note colours, not the prompt's.
  EXPECT_EQ(h.Fore(22, 10), static_cast<int>(h.app.colours.noteFore));
  EXPECT_EQ(h.Back(22, 10), static_cast<int>(h.app.colours.noteBack));
  for (int row : {24, 25}) {
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(h.CellAt(row, col), before.CellAt(row, col));
  }
}

TEST(ShowPrompt, EditShowsTheEditorKeys) {
  Harness h;
  core::ShowPrompt(h.app, Prompt::kEditorKeys);
  // The editor's rows are 72 wide, columns 5 to 76, so they start left of the usual column 10.
  EXPECT_EQ(h.Text(24, 5, 76), "EDIT with alphanumerics, <Page_up/down>, <Up/down>, <Left/right>, <Del>,");
  EXPECT_EQ(h.Text(25, 5, 76), "<Home>, <End>, <Del>, <Backspace>.            Press <ESC> when finished.");
  EXPECT_EQ(h.Back(24, 1), 3);
  EXPECT_EQ(h.Fore(25, 5), 15);
}

// Empty text and kNone, which draw nothing, still reset the colours.
TEST(ShowPrompt, AlwaysLeavesNormalColours) {
  for (const Prompt prompt :
       {Prompt::kNone, Prompt::kAbortHint, Prompt::kEditorKeys, Prompt::kMenuKeys, Prompt::kResultsKeys}) {
    Harness h;
    h.screen.SetColour(platform::Colour::kYellow, platform::Colour::kGreen);
    core::ShowPrompt(h.app, prompt);
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey) << static_cast<int>(prompt);
    EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue) << static_cast<int>(prompt);
  }
  for (const std::string text : {"", "anything"}) {
    Harness h;
    h.screen.SetColour(platform::Colour::kYellow, platform::Colour::kGreen);
    core::ShowPromptText(h.app, text);
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey) << text;
    EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue) << text;
  }
}

}  // namespace
