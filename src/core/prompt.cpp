#include "core/prompt.h"

#include <array>
#include <utility>

#include "core/screen_layout.h"

namespace core {
namespace {

const std::string kContinueTail = "any other key to continue. . . ";
const std::string kMenuTail = "<ESC> for Main Menu. . . ";

constexpr std::string_view kAbortHint = "To abort, hold down <ESC> to end of next character . . .   ";
constexpr std::string_view kEditRow24 =
    "EDIT with alphanumerics, <Page_up/down>, <Up/down>, <Left/right>, <Del>,";
constexpr std::string_view kEditRow25 =
    "<Home>, <End>, <Del>, <Backspace>.            Press <ESC> when finished.";

// Prompts longer than this are split over rows 24 and 25.
constexpr std::size_t kOneRowLimit = 70;
constexpr std::size_t kFirstRowLength = 60;

const std::array<std::pair<std::string_view, std::string>, 22>& Catalogue() {
  static const std::array<std::pair<std::string_view, std::string>, 22> catalogue = {{
      {"Version 3", "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"},
      {"DisTest",
       "Use <PAGE UP_DOWN> or <UP_DOWN> to scroll . . .             "
       "<R>esults, <P>rint                            " +
           kMenuTail},
      {"2", " When complete, press <ENTER> twice. . . "},
      {"Any", " Press any key to listen. . . "},
      {"A+B",
       " Use Arrows to select, or press <T> to Type the File name,  "
       " then press <ENTER> to confirm your choice, or <ESC> . . .  "},
      {"C",
       " Press <C> for continuous, any other key for typing between"
       "  symbols. . . "},
      {"FileM", " Press <ESC> for the Menu, " + kContinueTail},
      {"QK",
       "  QuickKeys  :  [AR]=+  :  [AS]=$  :  [BT]==  :  [SOS]=*  : "
       "        \"='  :  [SK]=_  :  [KA]=%  :  [KN]=(  :  [Err]=!  : "},
      {"ChoN", "Use <UP/DOWN> arrows and follow on-screen indications"},
      {"Chg", " <Y>es to make changes, " + kContinueTail},
      {"FileName", " Type FileName, then <ENTER>. . . <ESC> for Menu "},
      {"IG", " <I>ndividual characters, <G>roups, <ESC> for Menu . . . "},
      {"Insert", " Press <I> to Insert Spaces, " + kContinueTail},
      {"Dsp", " Type <Yes> for display, " + kContinueTail},
      {"Abort", std::string(kAbortHint)},
      {"Pl", " Press <ENTER> to play it again, " + kMenuTail},
      {"RG", " Press any key for more random Groups, " + kMenuTail},
      {"RT", " Press <R> to retype, " + kContinueTail},
      {"SC", "Type a number, or <ENTER> for single characters. . . "},
      {"T",
       " Type in a single choice or multiple groups. . .            "
       " or type in <E> to Edit Group 9 or " +
           kMenuTail},
      {"Ty", " Type in your choice, " + kMenuTail},
      {"", ""},
  }};
  return catalogue;
}

void ShowEditKeys(App& app) {
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  ClearRows(app, 24, 25);
  PrintAt(app, 24, 5, kEditRow24);
  PrintAt(app, 25, 5, kEditRow25);
  SetNormalColours(app);
}

}  // namespace

std::string PromptText(std::string_view code) {
  for (const auto& [key, text] : Catalogue()) {
    if (key == code) return text;
  }
  return std::string(code);
}

void ShowPrompt(App& app, std::string_view code) {
  if (code == "Abort") {
    app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
    PrintAt(app, 22, 10, kAbortHint);
    SetNormalColours(app);
    return;
  }
  if (code == "Edit") {
    ShowEditKeys(app);
    return;
  }
  const std::string text = PromptText(code);
  ClearRows(app, 24, 25);
  if (text.empty()) {
    SetNormalColours(app);
    return;
  }
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  if (text.size() > kOneRowLimit) {
    ClearRows(app, 24, 25);
    PrintAt(app, 24, 10, std::string_view(text).substr(0, kFirstRowLength));
    PrintAt(app, 25, 10, std::string_view(text).substr(kFirstRowLength));
  } else {
    ClearRows(app, 25, 25);
    PrintAt(app, 25, 10, text);
  }
  SetNormalColours(app);
}

}  // namespace core
