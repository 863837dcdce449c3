#pragma once
// `morse-trainer learn`: the Koch course, the weak-character drill, the
// callsign ladder and the progress screen, in the trainer's own look: the
// header, a menu bar on row 2, the service below it and the prompt line.
// Speeds here are PARIS speeds, and the settings are kept in the student's
// store, so the trainer's settings file stays as it is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/key_input_choice.h"
#include "platform/key_source.h"
#include "progress/store.h"
#include "ui/menu_bar.h"

namespace learn {

// Opens the key the student sends with: the program's, which knows the
// devices. Throws platform::KeySourceError saying what it needs.
using KeyOpener = std::function<std::unique_ptr<platform::KeySource>(const platform::KeyInputChoice&)>;
// Blocks until `fd` (a key source's; -1 for none) is readable or `seconds`
// have passed. The tests' moves their fake clock instead.
using KeyWait = std::function<void(int fd, double seconds)>;

struct LearnOptions {
  // Draws the same groups and prompts again; none draws afresh.
  std::optional<std::uint64_t> seed;
  // The key input given on the command line ("evdev:DEVICE"), kept as the
  // setting from then on; none keeps the one set.
  std::optional<std::string> keyInput{};
  KeyOpener openKey{};   // none: no key can be opened here
  KeyWait waitForKey{};  // none: poll()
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
