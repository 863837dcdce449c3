#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "learn/learn_app.h"
#include "progress/store.h"
#include "ui/menu_bar.h"

namespace trainer {

// What a menu entry runs; false ends the menu loop.
using Service = bool (*)(core::App& app);

struct MenuEntry {
  std::string_view label;  // '^' before the hot letter
  Service service;
};

struct MainMenu {
  std::string_view title;  // '^' before the hot letter
  std::span<const MenuEntry> entries;
};

// The titles of the menu bar and the entries of their lists, in the order
// they are shown.
std::span<const MainMenu> MainMenus();
// The same menus as the bar shows them: titles and labels only.
std::vector<ui::Menu> BarMenus();

// Start-up, the main menu loop and the exit screen. Throws ProgramExit.
void RunProgram(core::App& app);
// The start-up steps before the main menu loop.
void StartUp(core::App& app);
// The exit screen after the loop; throws ProgramExit{0}.
[[noreturn]] void ShowExitScreen(core::App& app);
// Repeats the menu bar and one service until a Quit entry is chosen.
void MainMenuLoop(core::App& app);

// `learn`: the trainer's start-up without its title screen (the tables, the
// colours of the settings file, the header), then learn's menu loop. Throws
// ProgramExit with its status.
void RunLearnProgram(core::App& app, progress::Store& store, const learn::LearnOptions& options);

}  // namespace trainer
