#pragma once
// `morse-trainer learn`: the Koch course, the weak-character drill, the
// callsign ladder and the progress screen, in the trainer's own look: the
// header, a menu bar on row 2, the service below it and the prompt line.
// Speeds here are PARIS speeds, and the settings are kept in the student's
// store, so the trainer's settings file stays as it is.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/app.h"
#include "progress/store.h"
#include "ui/menu_bar.h"

namespace learn {

struct LearnOptions {
  // Draws the same groups and prompts again; none draws afresh.
  std::optional<std::uint64_t> seed;
};

// The menu loop until Quit; the exit status. The tables and colours are
// the caller's to set up, as for the trainer.
int RunLearn(core::App& app, progress::Store& store, const LearnOptions& options = {});

// The menus, as the bar shows them.
std::vector<ui::Menu> LearnMenus();

// The settings screen, its cursor first on `field` (0 the character speed, 4
// the Koch lesson).
struct LearnContext;
void SettingsScreen(LearnContext& context, int field = 0);

}  // namespace learn
