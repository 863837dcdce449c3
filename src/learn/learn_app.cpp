/*
 * Implements LearnContext's helpers and the learn menu loop. RunLearn reads the student's settings
 * from the store, falling back to defaults, and applies any key input given on the command line.
 * It then redraws the entry screen, lets MenuBar pick an entry, and calls that entry's service
 * with the shared context, until the null Quit service ends the loop. Menus() supplies both the
 * labels LearnMenus hands to the bar and the services found through the bar's menu and entry
 * indices, so both use the same order. The seed, band-condition and fist helpers all draw from
 * NextSeed.
 */
#include "learn/learn_app.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/callsign_ladder.h"
#include "learn/koch_course.h"
#include "learn/learn_context.h"
#include "learn/progress_screen.h"
#include "learn/sending_drill.h"
#include "learn/weak_drill.h"
#include "learning/koch.h"
#include "ui/window.h"

namespace learn {

int LearnContext::Lesson() const { return learning::ClampLesson(settings.lesson); }

learning::ParisTiming LearnContext::Timing() const {
  return learning::TimingAt(settings.characterWpm, settings.effectiveWpm);
}

// A fixed seed returns the same value on every call. Otherwise two draws from the trainer's
// generator are scaled and truncated to integers. The low 32 bits of the first are shifted into
// the top half and XORed with the second.
std::uint64_t LearnContext::NextSeed() {
  if (seed) return *seed;
  // 53 bits of the trainer's generator twice: every draw its own.
  const auto high = static_cast<std::uint64_t>(app.random.Next() * 9007199254740992.0);
  const auto low = static_cast<std::uint64_t>(app.random.Next() * 9007199254740992.0);
  return (high << 32) ^ low;
}

std::unique_ptr<platform::AirEffect> LearnContext::Air() { return Air(settings.toneHz); }

// Returns null when there is no maker or the settings hold no band conditions. Otherwise it draws
// a new seed, so each call uses one draw.
std::unique_ptr<platform::AirEffect> LearnContext::Air(double toneHz) {
  if (!air || !progress::HasBandConditions(settings)) return nullptr;
  return air(settings, toneHz, NextSeed());
}

// A fist that does not key by hand gets a default DrillFist and no seed draw, which leaves the
// seed sequence of such drills unchanged.
DrillFist LearnContext::Fist() {
  const learning::Fist fist = DrillKeyingOf(settings).fist;
  if (!fist.ByHand()) return {};
  return {fist, NextSeed()};
}

// The settings are sanitised first and the lesson is then clamped, so the value written, and the
// one left in memory, is in range even when the write fails.
bool LearnContext::SaveSettings() {
  settings = progress::SaneSettings(settings);
  settings.lesson = Lesson();
  if (store.Open(true) && progress::WriteLearnSettings(store.Connection(), settings)) return true;
  TellStoreProblem(app, "Settings not saved");
  return false;
}

std::string SpeedText(const progress::LearnSettings& settings) {
  std::string text = std::to_string(settings.characterWpm) + " wpm";
  // The Farnsworth part appears only when the effective speed is below the character speed.
  if (settings.effectiveWpm < settings.characterWpm) {
    text += ", Farnsworth " + std::to_string(settings.effectiveWpm) + " wpm";
  }
  return text + " (PARIS)";
}

void TellStoreProblem(core::App& app, const std::string& what) {
  std::string why = what;
  // A missing progress store is named, so the message says why nothing was kept.
  if (!app.progress) why += ": no store";
  core::ShowMessageText(app, " " + why + ". Press <ANY KEY> to continue . . . ");
}

namespace {

using Service = void (*)(LearnContext&);

struct Entry {
  std::string_view label;
  Service service;  // null: leaves the loop
};

struct Menu {
  std::string_view title;
  std::vector<Entry> entries;
};

void KochEntry(LearnContext& context) { RunKochSession(context); }
void ChooseLesson(LearnContext& context) { SettingsScreen(context, 4); }
void WeakEntry(LearnContext& context) { RunWeakDrill(context); }
void LadderEntry(LearnContext& context) {
  const std::uint64_t seed = context.NextSeed();
  // The ladder's calls sound at the trainer's tone, so the band is put
  // around that tone, not learn's.
  RunCallsignLadder(
      context.app, context.store, seed, {}, [&] { return context.Air(context.app.settings.frequency); },
      DrillKeyingOf(context.settings));
}
void SendingEntry(LearnContext& context) { RunSendingDrill(context); }
void ProgressEntry(LearnContext& context) { ShowProgress(context.app, context.store); }
void SettingsEntry(LearnContext& context) { SettingsScreen(context, 0); }
// Does nothing, so the loop simply redraws the entry screen and opens the bar again.
void Resume(LearnContext& /*context*/) {}

// Built once. Each entry's label becomes a bar label in LearnMenus, and RunLearn looks the service
// up here with the same indices; Quit's null service ends the loop.
const std::vector<Menu>& Menus() {
  static const std::vector<Menu> menus{
      {"^Koch", {{"^Koch course", KochEntry}, {"^Choose lesson", ChooseLesson}}},
      {"^Drills",
       {{"^Weak characters", WeakEntry},
        {"^Callsign ladder", LadderEntry},
        {"^Sending practice", SendingEntry}}},
      {"^Progress", {{"^Progress", ProgressEntry}}},
      {"^Settings", {{"^Settings", SettingsEntry}}},
      {"^Quit", {{"^Quit", nullptr}, {"^Resume", Resume}}},
  };
  return menus;
}

std::string Spaced(std::string_view symbols) {
  std::string text;
  for (const char symbol : symbols) {
    if (!text.empty()) text += ' ';
    text += learning::SymbolDisplay(symbol);
  }
  return text;
}

// Splits tenths into whole minutes and one decimal: 25 gives "2.5 minutes".
std::string Minutes(int tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " minutes";
}

// Label at column 14 and value at column 29, the value cut to 40 characters to stay inside the
// dialog.
void Line(core::App& app, int row, std::string_view label, const std::string& value) {
  core::PrintAt(app, row, 14, label);
  core::PrintAt(app, row, 29, value.substr(0, 40));
}

// What the student is at: shown under the bar while it waits for a choice.
void ShowEntryScreen(LearnContext& context) {
  core::App& app = context.app;
  const progress::LearnSettings& settings = context.settings;
  const int lesson = context.Lesson();
  core::ShowBanner(app, "Learn Morse code: the Koch course and drills", 4);
  ui::DrawDialog(app.screen, {7, 11, 16, 70}, " Your course ");
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  Line(app, 9, "Koch lesson",
       std::to_string(lesson) + " of " + std::to_string(learning::kLastLesson) +
           ", new: " + learning::SymbolDisplay(learning::NewestSymbol(lesson)));
  Line(app, 10, "Symbols", Spaced(learning::LessonSymbols(lesson)));
  Line(app, 11, "Speed", SpeedText(settings));
  Line(app, 12, "Tone", std::to_string(settings.toneHz) + " Hz");
  Line(app, 13, "Session", Minutes(settings.sessionTenths) + " of groups");
  Line(app, 14, "Next lesson",
       "at " + std::to_string(settings.gatePercent) + " % over " + std::to_string(settings.gateMinimum) +
           " symbols");
  core::SetNormalColours(app);
}

}  // namespace

std::vector<ui::Menu> LearnMenus() {
  std::vector<ui::Menu> menus;
  for (const Menu& menu : Menus()) {
    ui::Menu& shown = menus.emplace_back(ui::Menu{menu.title, {}});
    for (const Entry& entry : menu.entries) shown.labels.push_back(entry.label);
  }
  return menus;
}

int RunLearn(core::App& app, progress::Store& store, const LearnOptions& options) {
  LearnContext context{app,          store,           progress::LearnSettings(),
                       options.seed, options.openKey, options.waitForKey};
  // No file yet means the defaults: a course only looked at leaves none. A
  // store that cannot be read leaves them too, and says so.
  const bool opened = store.Open(false);
  // A read failure on an opened store, or a failed open that reports a problem, is shown. A failed
  // open with no problem (no file yet) keeps the defaults silently.
  if ((opened && !progress::ReadLearnSettings(store.Connection(), context.settings)) ||
      (!opened && !store.Problem().empty())) {
    core::ShowBanner(app, "", 1);
    TellStoreProblem(app, "Settings not read, the defaults are used");
  }
  // A key named on the command line is the one used from now on.
  if (options.keyInput && *options.keyInput != context.settings.keyInput) {
    context.settings.keyInput = *options.keyInput;
    context.SaveSettings();
  }
  const std::vector<ui::Menu> menus = LearnMenus();
  std::size_t current = 0;
  for (;;) {
    app.screen.ResetPrintArea();
    core::SetNormalColours(app);
    core::ShowBanner(app, "", 1);
    core::ClearRows(app, 3, 25);
    ShowEntryScreen(context);
    core::ShowPrompt(app, core::Prompt::kMenuKeys);
    const std::optional<ui::MenuChoice> choice =
        ui::MenuBar(app.screen, app.keyboard, app.sound, menus, ui::TrainerMenuStyle(app), current);
    // The chosen menu is remembered so the bar reopens on it; no choice resets to the first menu
    // and redraws.
    current = choice ? choice->menu : 0;
    if (!choice) continue;
    // The bar's indices select from Menus() directly, which relies on LearnMenus having copied its
    // order unchanged.
    const Service service = Menus()[choice->menu].entries[choice->entry].service;
    if (service == nullptr) break;
    core::ClearRows(app, 3, 25);
    service(context);
  }
  core::SetNormalColours(app);
  app.screen.Cls();
  return 0;
}

}  // namespace learn
