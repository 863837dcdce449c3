#include "ui/menu_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/keyboard.h"
#include "ui/screen_save.h"
#include "ui/window.h"

namespace ui {
namespace {

namespace keys = platform::keys;

constexpr std::string_view kErrorSound = "MB L8 T240 o2 B2>C2E-1.";
constexpr int kLeftCode = -99;
constexpr int kRightCode = -98;
constexpr int kEscapeCode = 27;
constexpr int kListTop = 3;
constexpr int kRightmostBorder = 78;  // leaves the two shadow columns on the screen

// The character after the first mark, upper-cased; 0 for none.
char HotLetter(std::string_view label, char mark) {
  const std::size_t at = label.find(mark);
  if (at == std::string_view::npos || at + 1 >= label.size()) return 0;
  const char c = label[at + 1];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A key from blank to character 127, compared as a text: extended and
// control keys never fall in the range.
bool IsPrintableKey(const std::string& key) {
  if (key.size() != 1) return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return c >= ' ' && c <= 127;
}

bool IsMoveKey(const std::string& key) {
  return key == keys::kUp || key == keys::kDown || key == keys::kHome || key == keys::kEnd ||
         key == keys::kPageUp || key == keys::kPageDown;
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

struct Bar {
  std::vector<int> columns;  // index 1..menus
  std::vector<char> hot;     // index 1..menus
};

Bar LayOutBar(const core::Tables& tables, char mark) {
  Bar bar{std::vector<int>(core::kMenus + 1), std::vector<char>(core::kMenus + 1)};
  int column = 3;
  for (int t = 1; t <= core::kMenus; ++t) {
    const auto& title = tables.menuTitle[static_cast<std::size_t>(t)];
    bar.columns[static_cast<std::size_t>(t)] = column;
    bar.hot[static_cast<std::size_t>(t)] = HotLetter(title, mark);
    column += Length(title) + 2;
  }
  return bar;
}

void DrawTitle(core::App& app, const Bar& bar, int title, const MenuColours& colours, char mark, int mode) {
  if (mode == 2) {
    app.screen.SetColour(colours.highFore, colours.highBack);
  } else {
    app.screen.SetColour(colours.normalFore, colours.normalBack);
  }
  app.screen.Locate(2, bar.columns[static_cast<std::size_t>(title)]);
  PrintHotLabel(app, app.tables.menuTitle[static_cast<std::size_t>(title)], colours, mark, mode);
}

void DrawBar(core::App& app, const Bar& bar, const MenuColours& colours, char mark) {
  app.screen.SetColour(colours.normalFore, colours.normalBack);
  app.screen.Locate(2, 1);
  app.screen.Print(std::string(80, ' '));
  for (int t = 1; t <= core::kMenus; ++t) DrawTitle(app, bar, t, colours, mark, 1);
}

struct ListBox {
  int left, right, bottom;
};

ListBox ListGeometry(const core::App& app, const Bar& bar, int menu) {
  const auto& items = app.tables.menuItem[static_cast<std::size_t>(menu)];
  const int count = app.tables.menuCount[static_cast<std::size_t>(menu)];
  int width = 0;
  for (int i = 1; i <= count; ++i) width = std::max(width, Length(items[static_cast<std::size_t>(i)]));
  ListBox box{std::max(1, bar.columns[static_cast<std::size_t>(menu)] - 2), 0, count + 4};
  box.right = box.left + width + 2;
  if (box.right > kRightmostBorder) {
    box.left = kRightmostBorder - 2 - width;
    box.right = kRightmostBorder;
  }
  return box;
}

int Wrap(int value, int count) { return value < 1 ? count : value > count ? 1 : value; }

// Opens the list of one menu over a saved area and runs it.
int OpenList(core::App& app, const Bar& bar, int menu, int shadow, const MenuColours& colours, char mark,
             std::vector<int>& saved, ListBox& box) {
  box = ListGeometry(app, bar, menu);
  saved.assign(static_cast<std::size_t>(ScreenSaveSize(box.left, box.right + 2, kListTop, box.bottom + 1)),
               0);
  SaveScreenRect(app.screen, box.left, box.right + 2, kListTop, box.bottom + 1, saved);
  DrawWindow(app.screen, {.top = kListTop,
                          .left = box.left,
                          .bottom = box.bottom,
                          .right = box.right,
                          .foreground = colours.normalFore,
                          .background = colours.normalBack,
                          .shadow = static_cast<Shadow>(shadow)});
  return PullDownList(app, menu, app.tables.menuCount[static_cast<std::size_t>(menu)], box.left + 2,
                      box.right - 2, kListTop, mark, colours);
}

void DrawEntry(core::App& app, int menu, int entry, int labelColumn, int topRow, int width,
               const MenuColours& colours, char mark, int mode) {
  if (mode == 2) {
    app.screen.SetColour(colours.highFore, colours.highBack);
  } else {
    app.screen.SetColour(colours.normalFore, colours.normalBack);
  }
  app.screen.Locate(topRow + entry, labelColumn - 1);
  app.screen.Print(std::string(static_cast<std::size_t>(width + 2), ' '));
  app.screen.Locate(topRow + entry, labelColumn);
  PrintHotLabel(app, app.tables.menuItem[static_cast<std::size_t>(menu)][static_cast<std::size_t>(entry)],
                colours, mark, mode);
}

}  // namespace

void PrintHotLabel(core::App& app, std::string_view label, const MenuColours& colours, char mark, int mode) {
  auto setModeColours = [&] {
    if (mode == 2) {
      app.screen.SetColour(colours.highFore, colours.highBack);
    } else {
      app.screen.SetColour(colours.normalFore, colours.normalBack);
    }
  };
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == mark) {
      if (++i >= label.size()) break;
      if (mode == 2) {
        app.screen.SetColour(colours.highFore, colours.highBack);
      } else {
        app.screen.SetColour(colours.hotFore, app.colours.promptBack);
      }
    } else {
      setModeColours();
    }
    app.screen.Print(std::string_view(&label[i], 1));
  }
}

int PullDownList(core::App& app, int menu, int count, int labelColumn, int /*rightLimit*/, int topRow,
                 char mark, const MenuColours& colours) {
  const auto& items = app.tables.menuItem[static_cast<std::size_t>(menu)];
  if (count < 1) return kEscapeCode;  // an empty list has nothing to choose
  std::vector<char> hot(static_cast<std::size_t>(count) + 1);
  int widest = 0;
  for (int i = 1; i <= count; ++i) {
    hot[static_cast<std::size_t>(i)] = HotLetter(items[static_cast<std::size_t>(i)], mark);
    widest = std::max(widest, Length(items[static_cast<std::size_t>(i)]));
  }
  const int width = widest - 1;
  for (int i = 1; i <= count; ++i) DrawEntry(app, menu, i, labelColumn, topRow, width, colours, mark, 1);
  int selected = 1;
  DrawEntry(app, menu, selected, labelColumn, topRow, width, colours, mark, 2);

  for (;;) {
    const std::string key = core::Upper(app.keyboard.WaitKey());
    if (key == keys::kLeft) return kLeftCode;
    if (key == keys::kRight) return kRightCode;
    if (key == keys::kEsc) return kEscapeCode;
    if (key == keys::kEnter) return selected;
    if (IsMoveKey(key)) {
      DrawEntry(app, menu, selected, labelColumn, topRow, width, colours, mark, 1);
      if (key == keys::kUp) selected = Wrap(selected - 1, count);
      if (key == keys::kDown) selected = Wrap(selected + 1, count);
      if (key == keys::kHome || key == keys::kPageUp) selected = 1;
      if (key == keys::kEnd || key == keys::kPageDown) selected = count;
      DrawEntry(app, menu, selected, labelColumn, topRow, width, colours, mark, 2);
      continue;
    }
    int match = 0;
    if (IsPrintableKey(key)) {
      // Every matching entry in turn: of two entries sharing a letter the later one wins.
      for (int i = 1; i <= count; ++i) {
        if (hot[static_cast<std::size_t>(i)] != 0 && hot[static_cast<std::size_t>(i)] == key[0]) match = i;
      }
    }
    if (match == 0) {
      app.sound.PlayMusic(kErrorSound);
      continue;
    }
    DrawEntry(app, menu, selected, labelColumn, topRow, width, colours, mark, 1);
    selected = match;
    DrawEntry(app, menu, selected, labelColumn, topRow, width, colours, mark, 2);
    return selected;
  }
}

void MenuBar(core::App& app, char mark, int shadow, const MenuColours& colours, int& currentMenu,
             int& chosenEntry) {
  constexpr int menus = core::kMenus;
  app.screen.ShowCursor(false);
  const Bar bar = LayOutBar(app.tables, mark);
  if (currentMenu < 1 || currentMenu > menus) currentMenu = 1;
  chosenEntry = 0;
  DrawBar(app, bar, colours, mark);
  DrawTitle(app, bar, currentMenu, colours, mark, 2);
  int previous = currentMenu;
  auto redraw = [&] {
    DrawTitle(app, bar, previous, colours, mark, 1);
    DrawTitle(app, bar, currentMenu, colours, mark, 2);
    previous = currentMenu;
  };

  for (;;) {
    const std::string key = core::Upper(app.keyboard.WaitKey());
    bool open = false;
    if (key == keys::kLeft) {
      currentMenu = Wrap(currentMenu - 1, menus);
    } else if (key == keys::kRight) {
      currentMenu = Wrap(currentMenu + 1, menus);
    } else if (key == keys::kHome) {
      currentMenu = 1;
    } else if (key == keys::kEnd) {
      currentMenu = menus;
    } else if (key == keys::kEnter || key == keys::kDown) {
      open = true;
    } else if (key == keys::kEsc) {
      currentMenu = 0;
      chosenEntry = 0;
      return;
    } else if (key.size() == 1) {
      for (int t = 1; t <= menus; ++t) {
        if (bar.hot[static_cast<std::size_t>(t)] != 0 && bar.hot[static_cast<std::size_t>(t)] == key[0]) {
          currentMenu = t;
          open = true;
          break;
        }
      }
    }
    redraw();
    if (!open) continue;

    bool escaped = false;
    while (!escaped) {
      std::vector<int> saved;
      ListBox box{};
      const int result = OpenList(app, bar, currentMenu, shadow, colours, mark, saved, box);
      const int count = app.tables.menuCount[static_cast<std::size_t>(currentMenu)];
      if (result == kLeftCode) {
        currentMenu = Wrap(currentMenu - 1, menus);
      } else if (result == kRightCode) {
        currentMenu = Wrap(currentMenu + 1, menus);
      } else if (result >= 1 && result <= count) {
        chosenEntry = result;
        RestoreScreenRect(app.screen, box.left, box.right + 2, kListTop, box.bottom + 1, saved);
        return;
      } else if (result == kEscapeCode) {
        escaped = true;
      }
      redraw();
      RestoreScreenRect(app.screen, box.left, box.right + 2, kListTop, box.bottom + 1, saved);
    }
    currentMenu = 0;
    chosenEntry = 0;
    return;
  }
}

}  // namespace ui
