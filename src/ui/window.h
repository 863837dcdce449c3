#pragma once
#include <string_view>

#include "platform/text_screen.h"

namespace ui {

// The character set of the border (code page 437).
enum class FrameStyle {
  kSingle = 0,                  // single lines
  kDouble = 1,                  // double lines: every dialog
  kDoubleSides = 2,             // double sides, single edges
  kDoubleEdges = 3,             // single sides, double edges
  kDoubleOuterSingleInner = 4,  // double frame, single inner lines
  kSingleOuterDoubleInner = 5,  // single frame, double inner lines
};

// Inner bars and panes. A window too small for its layout is drawn plain.
enum class Layout {
  kPlain = 0,
  kHeaderAndFooter = 1,    // a header line and a footer line, each behind a bar
  kHeader = 2,             // a header line behind a bar
  kFooter = 3,             // a footer line behind a bar
  kSidePanes = 4,          // two panes side by side
  kStackedPanes = 5,       // two panes one over the other
  kFourPanes = 6,          // two by two panes
  kHeaderOverPanes = 7,    // a header line over two side-by-side panes
  kPanesOverFooter = 8,    // two side-by-side panes over a footer line
  kHeaderPanesFooter = 9,  // a header line, two side-by-side panes, a footer line
};

// The drop shadow. The values 0 to 15 are solid shadows of that colour on
// black; kBlack is the one every window of the trainer uses.
enum class Shadow {
  kNone = -1,
  kBlack = 0,
  kAttributesOnly = 16,  // the characters stay, shown light grey on black
};

// A frame growing from the middle of the window before the window is drawn.
enum class Effect {
  kNone = 0,
  kGrowInProportion = 1,  // as many columns per step as the window is wider than high
  kGrowByThree = 2,       // three columns per step
  kGrowByOne = 3,         // one column per step
};

// One window, for designated initialisers: positions are 1-based screen rows
// and columns of the border; out-of-range values are pulled into range.
struct Window {
  int top = 1;
  int left = 1;
  int bottom = 2;
  int right = 2;
  platform::Colour foreground = platform::Colour::kLightGrey;
  platform::Colour background = platform::Colour::kBlack;  // only the dark half; others draw black
  Layout layout = Layout::kPlain;
  FrameStyle frameStyle = FrameStyle::kSingle;
  Shadow shadow = Shadow::kNone;
  Effect effect = Effect::kNone;
  std::string_view title = {};  // set into the top border; dropped whole when it does not fit
};

// Paints a framed, blank window and leaves its colours set.
void DrawWindow(platform::TextScreen& screen, const Window& window);

// Every dialog of the trainer is yellow on cyan in a double frame with a
// black shadow; these are its colours, for the text written into it.
inline constexpr platform::Colour kDialogFore = platform::Colour::kYellow;
inline constexpr platform::Colour kDialogBack = platform::Colour::kCyan;

// Where a dialog's border stands, in screen rows and columns from 1.
struct Box {
  int top;
  int left;
  int bottom;
  int right;
};

// A dialog window with its title in the top border, its colours left set.
void DrawDialog(platform::TextScreen& screen, const Box& box, std::string_view title);

}  // namespace ui
