// The settings of `learn`: each a number changed a step at a time, kept in
// the store when the student saves them.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/learn_app.h"
#include "learn/learn_context.h"
#include "learn/sending_drill.h"
#include "learning/koch.h"
#include "platform/keyboard.h"
#include "ui/window.h"

namespace learn {
namespace {

struct Field {
  std::string_view label;
  int progress::LearnSettings::*value;
  progress::SettingRange range;
  int step;
};

const std::array<Field, 12> kFields{{
    {"Character speed, PARIS wpm", &progress::LearnSettings::characterWpm, progress::kWpmRange, 1},
    {"Farnsworth speed, PARIS wpm", &progress::LearnSettings::effectiveWpm, progress::kWpmRange, 1},
    {"Tone, Hz", &progress::LearnSettings::toneHz, progress::kToneRange, 10},
    {"Session, minutes", &progress::LearnSettings::sessionTenths, progress::kSessionRange, 5},
    {"Koch lesson", &progress::LearnSettings::lesson, {learning::kFirstLesson, learning::kLastLesson}, 1},
    {"Next lesson at, % right", &progress::LearnSettings::gatePercent, progress::kPercentRange, 1},
    {"Over at least, symbols", &progress::LearnSettings::gateMinimum, progress::kMinimumRange, 10},
    {"Sending with", &progress::LearnSettings::keyer, progress::kKeyerRange, 1},
    {"Noise, signal to noise dB", &progress::LearnSettings::snrDb, progress::kSnrRange, 1},
    {"Fading (QSB), Hz", &progress::LearnSettings::qsbCentiHz, progress::kQsbRange, 5},
    {"Other stations (QRM)", &progress::LearnSettings::qrmStations, progress::kQrmRange, 1},
    {"Static (QRN), crashes a second", &progress::LearnSettings::qrnTenths, progress::kQrnRange, 5},
}};

constexpr int kTop = 6;
constexpr int kFirstRow = kTop + 2;

// Hundredths or tenths as a decimal: "0.05", "1.5".
std::string Decimal(int value, int per) {
  std::string fraction = std::to_string(value % per);
  const std::size_t digits = per == 100 ? 2 : 1;
  if (fraction.size() < digits) fraction.insert(0, digits - fraction.size(), '0');
  return std::to_string(value / per) + "." + fraction;
}

std::string ValueText(const progress::LearnSettings& settings, std::size_t field) {
  const int value = settings.*kFields[field].value;
  const auto member = kFields[field].value;
  if (member == &progress::LearnSettings::snrDb) {
    return value == progress::kNoNoise ? "off" : (value > 0 ? "+" : "") + std::to_string(value);
  }
  const bool condition = member == &progress::LearnSettings::qsbCentiHz ||
                         member == &progress::LearnSettings::qrmStations ||
                         member == &progress::LearnSettings::qrnTenths;
  if (condition && value == 0) return "off";
  if (member == &progress::LearnSettings::qsbCentiHz) return Decimal(value, 100);
  if (member == &progress::LearnSettings::qrnTenths) return Decimal(value, 10);
  if (kFields[field].value == &progress::LearnSettings::sessionTenths) {
    return std::to_string(value / 10) + "." + std::to_string(value % 10);
  }
  if (kFields[field].value == &progress::LearnSettings::keyer) return std::string(KeyerName(value));
  if (kFields[field].value == &progress::LearnSettings::lesson) {
    return std::to_string(value) + "  (" + learning::SymbolDisplay(learning::NewestSymbol(value)) + ")";
  }
  return std::to_string(value);
}

void Draw(core::App& app, const progress::LearnSettings& settings, std::size_t selected) {
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const int row = kFirstRow + static_cast<int>(i);
    core::PrintAt(app, row, 16,
                  std::string(kFields[i].label) + std::string(30 - kFields[i].label.size(), ' '));
    if (i == selected) app.screen.SetColour(app.colours.menuHiFore, app.colours.menuHiBack);
    core::PrintAt(app, row, 47,
                  " " + ValueText(settings, i) + std::string(12 - ValueText(settings, i).size(), ' '));
    app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  }
  core::SetNormalColours(app);
}

}  // namespace

void SettingsScreen(LearnContext& context, int field) {
  core::App& app = context.app;
  progress::LearnSettings settings = context.settings;
  settings.lesson = context.Lesson();
  auto selected = static_cast<std::size_t>(std::clamp(field, 0, static_cast<int>(kFields.size()) - 1));
  core::ShowBanner(app, "Learn: settings", 4);
  ui::DrawDialog(app.screen, {kTop, 14, kTop + 3 + static_cast<int>(kFields.size()), 66}, " Settings ");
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
    const Field& current = kFields[selected];
    int& value = settings.*current.value;
    if (key == platform::keys::kUp) {
      selected = (selected + kFields.size() - 1) % kFields.size();
    } else if (key == platform::keys::kDown || key == platform::keys::kTab) {
      selected = (selected + 1) % kFields.size();
    } else if (key == platform::keys::kLeft || key.Is('-')) {
      value = std::max(current.range.lowest, value - current.step);
    } else if (key == platform::keys::kRight || key.Is('+')) {
      value = std::min(current.range.highest, value + current.step);
    } else {
      app.sound.Bell();
    }
    // Farnsworth spacing only slows the gaps: the overall speed stays at or
    // under the character speed, whichever of the two was changed.
    if (current.value == &progress::LearnSettings::characterWpm) {
      settings.effectiveWpm = std::min(settings.effectiveWpm, settings.characterWpm);
    } else if (current.value == &progress::LearnSettings::effectiveWpm) {
      settings.characterWpm = std::max(settings.effectiveWpm, settings.characterWpm);
    }
  }
}

}  // namespace learn
