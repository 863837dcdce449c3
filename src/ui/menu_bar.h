#pragma once
// The menu bar on row 2 and its pull-down lists. Each widget is a pure step
// (a key and a state in, the next state out) with a loop around it that
// reads the keys and draws.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/text_screen.h"
#include "ui/window.h"

namespace ui {

struct MenuColours {
  platform::Colour normalFore, normalBack, highFore, highBack, hotFore;
  platform::Colour hotBack;  // behind the hot letter of a label that is not highlighted
};

// How the menus look: the mark before a label's hot letter (never shown),
// the shadow of the list windows and the colours.
struct MenuStyle {
  char mark;
  Shadow shadow;
  MenuColours colours;
};

// The trainer's menus as its colours set them.
MenuStyle TrainerMenuStyle(const core::App& app);

enum class LabelMode {
  kNormal = 1,
  kHighlighted = 2,  // the hot letter is not set apart
};

// How a pull-down list was left.
enum class ListExit {
  kChosen = 0,   // ListResult::entry was chosen
  kLeft = -99,   // open the list of the title to the left
  kRight = -98,  // open the list of the title to the right
  kEscape = 27,  // give up
};

struct ListResult {
  ListExit exit = ListExit::kEscape;
  int entry = 0;  // 1..count when chosen
  bool operator==(const ListResult&) const = default;
};

// A title of the bar and the labels of its list, marks included.
struct Menu {
  std::string_view title;
  std::vector<std::string_view> labels;
};

// The entry chosen on the bar: indices into the menus it was given and into
// that menu's labels.
struct MenuChoice {
  std::size_t menu = 0;
  std::size_t entry = 0;
  bool operator==(const MenuChoice&) const = default;
};

// Runs the bar over the menus (at least one) until an entry is chosen, or
// Esc is pressed (none). firstMenu is the index of the title highlighted first (the first
// title when out of range).
std::optional<MenuChoice> MenuBar(platform::TextScreen& screen, platform::Keyboard& keyboard,
                                  platform::Sound& sound, std::span<const Menu> menus, const MenuStyle& style,
                                  std::size_t firstMenu);

// Runs one open list of labels (entry i is labels[i - 1]), drawn from the
// label column with entry i on row topRow + i. Keys that mean nothing play
// the error music on the sound device.
ListResult PullDownList(platform::TextScreen& screen, platform::Keyboard& keyboard, platform::Sound& sound,
                        std::span<const std::string_view> labels, int labelColumn, int topRow, char mark,
                        const MenuColours& colours);

// Prints a label at the cursor without its mark, the hot letter coloured.
void PrintHotLabel(platform::TextScreen& screen, std::string_view label, const MenuColours& colours,
                   char mark, LabelMode mode);

// The pure steps. Keys come as typed; hot letters are given as one
// character per title or entry in order (title or entry i at [i - 1]), 0 for
// none.

// One key in an open list whose highlighted entry is `selected`.
struct ListStep {
  int selected = 1;                       // the highlighted entry afterwards
  bool repaint = false;                   // the highlight is drawn again, moved or not
  bool error = false;                     // the key meant nothing
  std::optional<ListResult> result = {};  // the list closes
};
ListStep StepList(std::string_view hotLetters, int selected, platform::Key key);

// The bar between keys: the highlighted title, and whether its list is open.
struct MenuBarState {
  int current = 1;
  bool listOpen = false;
  bool operator==(const MenuBarState&) const = default;
};

struct MenuBarStep {
  MenuBarState state;
  bool done = false;                      // the bar returns
  std::optional<MenuChoice> choice = {};  // what it returns: none after Esc
};

// One key on the bar while no list is open.
MenuBarStep StepBar(std::string_view hotLetters, MenuBarState state, platform::Key key);
// The bar once the open list has been left; menus is the number of titles.
MenuBarStep StepBarAfterList(int menus, MenuBarState state, ListResult result);

}  // namespace ui
