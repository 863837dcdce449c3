/*
 * Runs a menu bar on row 2 and the pull-down lists under its titles. Key handling lives in pure
 * step functions (StepBar, StepList and StepBarAfterList), which take a state and a key or list
 * result and return the next state. MenuBar and PullDownList wrap them in loops that wait for keys
 * and draw. MenuBar keeps a MenuBarState: while no list is open it steps the bar; while one is
 * open it saves the screen under the list, draws the list's window, runs PullDownList and then
 * restores the screen. Titles and entries are counted from 1 throughout; only MenuChoice holds
 * indices from 0.
 */
#include "ui/menu_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "ui/screen_save.h"

namespace ui {
namespace {

namespace keys = platform::keys;

constexpr std::string_view kErrorSound = "MB L8 T240 o2 B2>C2E-1.";
constexpr int kListTop = 3;
constexpr int kRightmostBorder = 78;  // leaves the two shadow columns on the screen

// The character after the first mark, upper-cased; 0 for none.
char HotLetter(std::string_view label, char mark) {
  // A mark that is the label's last character gives no hot letter, matching PrintHotLabel, which
  // then prints nothing after it.
  const std::size_t at = label.find(mark);
  if (at == std::string_view::npos || at + 1 >= label.size()) return 0;
  return core::Upper(label[at + 1]);
}

std::string HotLetters(std::span<const std::string_view> labels, char mark) {
  std::string hot;
  // Labels without a mark still add a 0, so that position i - 1 in the string always belongs to
  // label i.
  for (const std::string_view label : labels) hot.push_back(HotLetter(label, mark));
  return hot;
}

// A key from blank to character 127: extended and control keys never fall
// in the range.
bool IsPrintableKey(platform::Key key) {
  if (key.IsExtended()) return false;
  const auto c = static_cast<unsigned char>(key.Char());
  // Excluding 0 also keeps the 0 placeholders of unmarked labels from ever matching a key.
  return c >= ' ' && c <= 127;
}

bool IsMoveKey(platform::Key key) {
  return key == keys::kUp || key == keys::kDown || key == keys::kHome || key == keys::kEnd ||
         key == keys::kPageUp || key == keys::kPageDown;
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

// Steps past either end wrap around: with 3 entries, 0 becomes 3 and 4 becomes 1.
int Wrap(int value, int count) { return value < 1 ? count : value > count ? 1 : value; }

// A position counted from 1 as an index from 0.
std::size_t Index(int position) { return static_cast<std::size_t>(position - 1); }

// Where a move key takes the highlight of a list of count entries.
int MovedTo(platform::Key key, int selected, int count) {
  if (key == keys::kUp) return Wrap(selected - 1, count);
  if (key == keys::kDown) return Wrap(selected + 1, count);
  if (key == keys::kHome || key == keys::kPageUp) return 1;
  // End and PageDown are the only move keys left, and both go to the last entry.
  return count;
}

// Of two entries sharing a letter the later one wins; 0 for none.
int LastWithHotLetter(std::string_view hotLetters, char key) {
  const std::size_t at = hotLetters.rfind(key);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// The first title with the letter; 0 for none.
int FirstWithHotLetter(std::string_view hotLetters, char key) {
  const std::size_t at = hotLetters.find(key);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void SetModeColours(platform::TextScreen& screen, const MenuColours& colours, LabelMode mode) {
  if (mode == LabelMode::kHighlighted) {
    screen.SetColour(colours.highFore, colours.highBack);
  } else {
    screen.SetColour(colours.normalFore, colours.normalBack);
  }
}

struct Bar {
  std::vector<int> columns;  // index 1..menus
  std::string hot;           // title t at [t - 1]
};

Bar LayOutBar(std::span<const Menu> menus, char mark) {
  std::vector<std::string_view> titles;
  for (const Menu& menu : menus) titles.push_back(menu.title);
  // columns gets an unused slot 0, so a title's 1-based number indexes it directly.
  Bar bar{std::vector<int>(menus.size() + 1), HotLetters(titles, mark)};
  int column = 3;
  // Titles start at column 3 and are two columns apart, counting each title's full length with its
  // mark: titles "^File" and "^Edit" sit at columns 3 and 10.
  for (std::size_t t = 1; t <= menus.size(); ++t) {
    bar.columns[t] = column;
    column += Length(menus[t - 1].title) + 2;
  }
  return bar;
}

// The bar and what it draws on.
struct BarView {
  platform::TextScreen& screen;
  std::span<const Menu> menus;
  const MenuStyle& style;
  Bar bar;

  void DrawTitle(int title, LabelMode mode) const {
    SetModeColours(screen, style.colours, mode);
    screen.Locate(2, bar.columns[static_cast<std::size_t>(title)]);
    PrintHotLabel(screen, menus[Index(title)].title, style.colours, style.mark, mode);
  }

  void DrawBar() const {
    screen.SetColour(style.colours.normalFore, style.colours.normalBack);
    screen.Locate(2, 1);
    screen.Print(std::string(80, ' '));
    for (int t = 1; t <= Length(bar.hot); ++t) DrawTitle(t, LabelMode::kNormal);
  }
};

struct ListBox {
  int left, right, bottom;
};

ListBox ListGeometry(std::span<const std::string_view> labels, int titleColumn) {
  int width = 0;
  for (const std::string_view label : labels) width = std::max(width, Length(label));
  // The list's frame starts two columns left of its title, never left of column 1, and is the
  // widest label plus two columns wide. Past column 78 it is pushed left instead: for a title at
  // column 70 and a 12-character label, left 68 and right 82 become left 64 and right 78.
  ListBox box{std::max(1, titleColumn - 2), 0, static_cast<int>(labels.size()) + 4};
  box.right = box.left + width + 2;
  if (box.right > kRightmostBorder) {
    box.left = kRightmostBorder - 2 - width;
    box.right = kRightmostBorder;
  }
  return box;
}

// The screen under an open list, shadow included, put back on Restore.
class SavedArea {
 public:
  SavedArea(platform::TextScreen& screen, const ListBox& box) : screen_(screen), box_(box) {
    // The saved rectangle runs two columns to the right of the frame and one row below it, so the
    // window's shadow is put back too.
    buffer_.assign(
        static_cast<std::size_t>(ScreenSaveSize(box_.left, box_.right + 2, kListTop, box_.bottom + 1)), 0);
    SaveScreenRect(screen_, box_.left, box_.right + 2, kListTop, box_.bottom + 1, buffer_);
  }
  void Restore() const {
    RestoreScreenRect(screen_, box_.left, box_.right + 2, kListTop, box_.bottom + 1, buffer_);
  }

 private:
  platform::TextScreen& screen_;
  ListBox box_;
  std::vector<int> buffer_;
};

// One open list and what it draws on.
struct ListView {
  platform::TextScreen& screen;
  std::span<const std::string_view> labels;
  int labelColumn, topRow, width;
  const MenuColours& colours;
  char mark;

  void DrawEntry(int entry, LabelMode mode) const {
    SetModeColours(screen, colours, mode);
    screen.Locate(topRow + entry, labelColumn - 1);
    // This clears widest + 1 cells, starting one column left of the label, which is enough for any
    // label once its mark is dropped; a highlight therefore spans the whole entry.
    screen.Print(std::string(static_cast<std::size_t>(width + 2), ' '));
    screen.Locate(topRow + entry, labelColumn);
    PrintHotLabel(screen, labels[static_cast<std::size_t>(entry - 1)], colours, mark, mode);
  }
};

}  // namespace

void PrintHotLabel(platform::TextScreen& screen, std::string_view label, const MenuColours& colours,
                   char mark, LabelMode mode) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == mark) {
      // The mark itself is not printed: the loop moves to the next character and colours only that
      // one, and a mark at the very end prints nothing.
      if (++i >= label.size()) break;
      if (mode == LabelMode::kHighlighted) {
        screen.SetColour(colours.highFore, colours.highBack);
      } else {
        screen.SetColour(colours.hotFore, colours.hotBack);
      }
    } else {
      // Colours are set before every ordinary character because a preceding hot letter changed
      // them.
      SetModeColours(screen, colours, mode);
    }
    screen.Print(std::string_view(&label[i], 1));
  }
}

ListStep StepList(std::string_view hotLetters, int selected, platform::Key typed) {
  // Upper-casing the key lets a typed lower-case letter match the upper-cased hot letters.
  const platform::Key key = typed.Upper();
  const auto closing = [&](ListResult result) { return ListStep{.selected = selected, .result = result}; };
  // The keys that leave the list keep the current entry; only Enter reports it as chosen.
  if (key == keys::kLeft) return closing({ListExit::kLeft});
  if (key == keys::kRight) return closing({ListExit::kRight});
  if (key == keys::kEsc) return closing({ListExit::kEscape});
  if (key == keys::kEnter) return closing({ListExit::kChosen, selected});
  if (IsMoveKey(key)) {
    return {.selected = MovedTo(key, selected, Length(hotLetters)), .repaint = true};
  }
  // Typing a hot letter both moves the highlight to that entry and chooses it, so the list closes
  // on the same key.
  const int match = IsPrintableKey(key) ? LastWithHotLetter(hotLetters, key.Char()) : 0;
  if (match == 0) return {.selected = selected, .error = true};
  return {.selected = match, .repaint = true, .result = ListResult{ListExit::kChosen, match}};
}

ListResult PullDownList(platform::TextScreen& screen, platform::Keyboard& keyboard, platform::Sound& sound,
                        std::span<const std::string_view> labels, int labelColumn, int topRow, char mark,
                        const MenuColours& colours) {
  if (labels.empty()) return {ListExit::kEscape};  // an empty list has nothing to choose
  const std::string hot = HotLetters(labels, mark);
  int widest = 0;
  for (const std::string_view label : labels) widest = std::max(widest, Length(label));
  const ListView view{screen, labels, labelColumn, topRow, widest - 1, colours, mark};
  for (int i = 1; i <= Length(hot); ++i) view.DrawEntry(i, LabelMode::kNormal);
  int selected = 1;
  view.DrawEntry(selected, LabelMode::kHighlighted);

  for (;;) {
    const ListStep step = StepList(hot, selected, keyboard.WaitKey());
    // The old entry is repainted before the new one, so when they are the same entry the highlight
    // is what remains.
    if (step.repaint) {
      view.DrawEntry(selected, LabelMode::kNormal);
      view.DrawEntry(step.selected, LabelMode::kHighlighted);
    }
    if (step.error) sound.PlayMusic(kErrorSound);
    selected = step.selected;
    if (step.result) return *step.result;
  }
}

MenuBarStep StepBar(std::string_view hotLetters, MenuBarState state, platform::Key typed) {
  const platform::Key key = typed.Upper();
  const int menus = Length(hotLetters);
  // Esc returns done with no choice, which MenuBar hands back as nothing.
  if (key == keys::kEsc) return {state, true};
  if (key == keys::kLeft) {
    state.current = Wrap(state.current - 1, menus);
  } else if (key == keys::kRight) {
    state.current = Wrap(state.current + 1, menus);
  } else if (key == keys::kHome) {
    state.current = 1;
  } else if (key == keys::kEnd) {
    state.current = menus;
  } else if (key == keys::kEnter || key == keys::kDown) {
    state.listOpen = true;
  } else if (key.IsOrdinary() && key.Char() != 0) {
    // A hot letter jumps to its title and opens that title's list with one key; an unmatched
    // letter leaves the state unchanged.
    const int title = FirstWithHotLetter(hotLetters, key.Char());
    if (title != 0) state = {title, true};
  }
  return {state};
}

MenuBarStep StepBarAfterList(int menus, MenuBarState state, ListResult result) {
  switch (result.exit) {
    // Left and Right move to the neighbouring title but keep listOpen set, so MenuBar's loop opens
    // that title's list next.
    case ListExit::kLeft: state.current = Wrap(state.current - 1, menus); break;
    case ListExit::kRight: state.current = Wrap(state.current + 1, menus); break;
    // The 1-based title and entry numbers become 0-based indices here.
    case ListExit::kChosen: return {state, true, MenuChoice{Index(state.current), Index(result.entry)}};
    case ListExit::kEscape: return {state, true};
  }
  return {state};
}

std::optional<MenuChoice> MenuBar(platform::TextScreen& screen, platform::Keyboard& keyboard,
                                  platform::Sound& sound, std::span<const Menu> menus, const MenuStyle& style,
                                  std::size_t firstMenu) {
  screen.ShowCursor(false);
  const BarView view{screen, menus, style, LayOutBar(menus, style.mark)};
  MenuBarState state{firstMenu < menus.size() ? static_cast<int>(firstMenu) + 1 : 1};
  view.DrawBar();
  view.DrawTitle(state.current, LabelMode::kHighlighted);
  int previous = state.current;
  // Both titles are repainted even when they are the same one.
  const auto redraw = [&] {
    view.DrawTitle(previous, LabelMode::kNormal);
    view.DrawTitle(state.current, LabelMode::kHighlighted);
    previous = state.current;
  };

  for (;;) {
    if (!state.listOpen) {
      const MenuBarStep step = StepBar(view.bar.hot, state, keyboard.WaitKey());
      if (step.done) return step.choice;  // Esc leaves the bar as it stands
      state = step.state;
      redraw();
      continue;
    }
    const std::span<const std::string_view> labels = menus[Index(state.current)].labels;
    const ListBox box = ListGeometry(labels, view.bar.columns[static_cast<std::size_t>(state.current)]);
    // The area is saved before DrawWindow paints over it and restored after the title highlight is
    // updated. The list area starts at row 3, below the bar, so the restore never covers the
    // redrawn title.
    const SavedArea saved(screen, box);
    DrawWindow(screen, {.top = kListTop,
                        .left = box.left,
                        .bottom = box.bottom,
                        .right = box.right,
                        .foreground = style.colours.normalFore,
                        .background = style.colours.normalBack,
                        .shadow = style.shadow});
    // Labels are drawn two columns inside the frame's left edge, with entry i on row 3 + i.
    const ListResult result =
        PullDownList(screen, keyboard, sound, labels, box.left + 2, kListTop, style.mark, style.colours);
    const MenuBarStep step = StepBarAfterList(Length(view.bar.hot), state, result);
    state = step.state;
    if (result.exit != ListExit::kChosen) redraw();  // a chosen title is already highlighted
    saved.Restore();
    if (step.done) return step.choice;
  }
}

MenuStyle TrainerMenuStyle(const core::App& app) {
  const core::ColourScheme& c = app.colours;
  // The hot letter's background reuses the scheme's prompt background.
  return {
      '^', Shadow::kBlack, {c.menuFore, c.menuBack, c.menuHiFore, c.menuHiBack, c.menuHotFore, c.promptBack}};
}

}  // namespace ui
