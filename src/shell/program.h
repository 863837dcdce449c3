#pragma once
#include "shell/app.h"

namespace shell {

// Start-up, the main menu loop and the exit screen. Throws ProgramExit.
void RunProgram(App& app);
// The start-up steps before the main menu loop.
void StartUp(App& app);
// The exit screen after the loop; throws ProgramExit{0}.
[[noreturn]] void ShowExitScreen(App& app);
// Repeats the menu bar and one service until a Quit entry is chosen.
void MainMenuLoop(App& app);
// Calls the one service of a (menu, item) pair; false for a Quit entry.
bool Dispatch(App& app, int menu, int item);

}  // namespace shell
