// The settings of `learn`: each a number changed a step at a time, kept in
// the store when the student saves them.
#include <algorithm>
#include <span>
#include <string>

#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/learn_app.h"
#include "learn/learn_context.h"
#include "learn/settings_fields.h"
#include "platform/keyboard.h"
#include "ui/window.h"

namespace learn {
namespace {

// The list fills the rows between the banner and the prompt line, one
// setting a row, no blank row inside the frame.
constexpr int kTop = 5;
constexpr int kFirstRow = kTop + 1;

void Draw(core::App& app, const progress::LearnSettings& settings, std::size_t selected) {
  const std::span<const SettingField> fields = SettingFields();
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int row = kFirstRow + static_cast<int>(i);
    core::PrintAt(app, row, 16, std::string(fields[i].label) + std::string(30 - fields[i].label.size(), ' '));
    if (i == selected) app.screen.SetColour(app.colours.menuHiFore, app.colours.menuHiBack);
    const std::string value = SettingText(settings, i);
    core::PrintAt(app, row, 47, " " + value + std::string(12 - value.size(), ' '));
    app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  }
  core::SetNormalColours(app);
}

}  // namespace

void SettingsScreen(LearnContext& context, int field) {
  core::App& app = context.app;
  progress::LearnSettings settings = context.settings;
  settings.lesson = context.Lesson();
  const std::size_t count = SettingFields().size();
  auto selected = static_cast<std::size_t>(std::clamp(field, 0, static_cast<int>(count) - 1));
  core::ShowBanner(app, "Learn: settings", 4);
  ui::DrawDialog(app.screen, {kTop, 14, kFirstRow + static_cast<int>(count), 66}, " Settings ");
  // Two rows of the prompt line, as the trainer's own two-row prompts.
  std::string keys = "<UP/DOWN> chooses a setting, <LEFT/RIGHT> changes it";
  keys.resize(60, ' ');
  core::ShowPromptText(app, keys + "<ENTER> saves them, <ESC> leaves them as they were");
  for (;;) {
    Draw(app, settings, selected);
    const platform::Key key = app.keyboard.WaitKey();
    if (key == platform::keys::kEsc) return;
    if (key == platform::keys::kEnter) {
      context.settings = settings;
      context.SaveSettings();
      return;
    }
    if (key == platform::keys::kUp) {
      selected = (selected + count - 1) % count;
    } else if (key == platform::keys::kDown || key == platform::keys::kTab) {
      selected = (selected + 1) % count;
    } else if (key == platform::keys::kLeft || key.Is('-')) {
      StepSetting(settings, selected, false);
    } else if (key == platform::keys::kRight || key.Is('+')) {
      StepSetting(settings, selected, true);
    } else {
      app.sound.Bell();
    }
  }
}

}  // namespace learn
