#pragma once
#include "core/app.h"

namespace trainer {

// Start-up, the main menu loop and the exit screen. Throws ProgramExit.
void RunProgram(core::App& app);
// The start-up steps before the main menu loop.
void StartUp(core::App& app);
// The exit screen after the loop; throws ProgramExit{0}.
[[noreturn]] void ShowExitScreen(core::App& app);
// Repeats the menu bar and one service until a Quit entry is chosen.
void MainMenuLoop(core::App& app);
// Calls the one service of a (menu, item) pair; false for a Quit entry.
bool Dispatch(core::App& app, int menu, int item);

}  // namespace trainer
