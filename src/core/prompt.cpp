/*
 * Holds the texts of the catalogue prompts and lays them out at the foot of the screen. ShowPrompt
 * sends the abort hint and the editor's key summary to layouts of their own and every other prompt
 * through ShowPromptText, which callers can also use for texts of their own. Each path that prints
 * ends by setting the normal colours again.
 */
#include "core/prompt.h"

#include "core/screen_layout.h"

namespace core {
namespace {

const std::string kContinueTail = "any other key to continue. . . ";
const std::string kMenuTail = "<ESC> for Main Menu. . . ";

constexpr std::string_view kAbortHint = "To abort, hold down <ESC> to end of next character . . .   ";
constexpr std::string_view kEditKeys =
    "EDIT with alphanumerics, <Page_up/down>, <Up/down>, <Left/right>, <Del>,"
    "<Home>, <End>, <Del>, <Backspace>.            Press <ESC> when finished.";
// The editor's keys are two rows of this length.
constexpr std::size_t kEditRowLength = 72;

// Prompts longer than this are split over rows 24 and 25.
constexpr std::size_t kOneRowLimit = 70;
// The catalogue's two-part prompts are written so the split falls at their join: the first part of
// kChooseFile is exactly 60 characters.
constexpr std::size_t kFirstRowLength = 60;

// Unlike ShowPromptText, this layout starts at column 5 and splits at 72 characters rather than
// 60.
void ShowEditKeys(App& app) {
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  ClearRows(app, 24, 25);
  PrintAt(app, 24, 5, kEditKeys.substr(0, kEditRowLength));
  PrintAt(app, 25, 5, kEditKeys.substr(kEditRowLength));
  SetNormalColours(app);
}

}  // namespace

// Texts longer than 70 characters come out on two rows when shown; the empty text of kNone makes
// ShowPromptText blank the rows.
std::string PromptText(Prompt prompt) {
  switch (prompt) {
    case Prompt::kNone: return "";
    case Prompt::kMenuKeys: return "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>";
    case Prompt::kResultsKeys:
      return "Use <PAGE UP_DOWN> or <UP_DOWN> to scroll . . .             "
             "<R>esults, <P>rint                            " +
             kMenuTail;
    case Prompt::kEnterTwice: return " When complete, press <ENTER> twice. . . ";
    case Prompt::kAnyKeyToListen: return " Press any key to listen. . . ";
    case Prompt::kChooseFile:
      return " Use Arrows to select, or press <T> to Type the File name,  "
             " then press <ENTER> to confirm your choice, or <ESC> . . .  ";
    case Prompt::kContinuousOrTyping:
      return " Press <C> for continuous, any other key for typing between"
             "  symbols. . . ";
    case Prompt::kMenuOrContinue: return " Press <ESC> for the Menu, " + kContinueTail;
    case Prompt::kQuickKeys:
      return "  QuickKeys  :  [AR]=+  :  [AS]=$  :  [BT]==  :  [SOS]=*  : "
             "        \"='  :  [SK]=_  :  [KA]=%  :  [KN]=(  :  [Err]=!  : ";
    case Prompt::kSetupKeys: return "Use <UP/DOWN> arrows and follow on-screen indications";
    case Prompt::kMakeChanges: return " <Y>es to make changes, " + kContinueTail;
    case Prompt::kTypeFileName: return " Type FileName, then <ENTER>. . . <ESC> for Menu ";
    case Prompt::kIndividualOrGroups: return " <I>ndividual characters, <G>roups, <ESC> for Menu . . . ";
    case Prompt::kInsertSpaces: return " Press <I> to Insert Spaces, " + kContinueTail;
    case Prompt::kDisplay: return " Type <Yes> for display, " + kContinueTail;
    case Prompt::kAbortHint: return std::string(kAbortHint);
    case Prompt::kPlayAgain: return " Press <ENTER> to play it again, " + kMenuTail;
    case Prompt::kMoreGroups: return " Press any key for more random Groups, " + kMenuTail;
    case Prompt::kRetype: return " Press <R> to retype, " + kContinueTail;
    case Prompt::kSingleCharacters: return "Type a number, or <ENTER> for single characters. . . ";
    case Prompt::kGroupChoice:
      return " Type in a single choice or multiple groups. . .            "
             " or type in <E> to Edit Group 9 or " +
             kMenuTail;
    case Prompt::kTypeChoice: return " Type in your choice, " + kMenuTail;
    case Prompt::kEditorKeys: return std::string(kEditKeys);
  }
  // Reached only for a value outside the enumeration, which gives an empty text.
  return {};
}

// The abort hint is printed on row 22 without clearing anything, so whatever prompt is on rows 24
// and 25 stays there.
void ShowPrompt(App& app, Prompt prompt) {
  if (prompt == Prompt::kAbortHint) {
    app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
    PrintAt(app, 22, 10, kAbortHint);
    SetNormalColours(app);
    return;
  }
  if (prompt == Prompt::kEditorKeys) {
    ShowEditKeys(app);
    return;
  }
  ShowPromptText(app, PromptText(prompt));
}

// The first clear uses the caller's colours. The two-row layout then repaints both rows in the
// prompt background, while a one-row text repaints only row 25 and leaves row 24 as the first
// clear left it. kMenuKeys, at 62 characters, fits on row 25 alone.
void ShowPromptText(App& app, std::string_view text) {
  ClearRows(app, 24, 25);
  if (text.empty()) {
    SetNormalColours(app);
    return;
  }
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  if (text.size() > kOneRowLimit) {
    ClearRows(app, 24, 25);
    PrintAt(app, 24, 10, text.substr(0, kFirstRowLength));
    PrintAt(app, 25, 10, text.substr(kFirstRowLength));
  } else {
    ClearRows(app, 25, 25);
    PrintAt(app, 25, 10, text);
  }
  SetNormalColours(app);
}

}  // namespace core
