#pragma once
#include <string_view>

#include "core/app.h"

namespace ui {

struct MenuColours {
  int normalFore, normalBack, highFore, highBack, hotFore;
};

// The menu bar on row 2: returns the chosen (menu, entry), or (0, 0) after Esc.
// currentMenu is in/out (the title highlighted first), chosenEntry out.
void MenuBar(core::App& app, char mark, int shadow, const MenuColours& colours, int& currentMenu,
             int& chosenEntry);
// One open pull-down list: an entry 1..count, -99 (Left), -98 (Right) or 27 (Esc).
int PullDownList(core::App& app, int menu, int count, int labelColumn, int rightLimit, int topRow, char mark,
                 const MenuColours& colours);
// Prints a label at the cursor with its hot letter coloured; mode 1 normal, 2 highlighted.
void PrintHotLabel(core::App& app, std::string_view label, const MenuColours& colours, char mark, int mode);

}  // namespace ui
