#include "morse/sender.h"

#include "core/screen_layout.h"
#include "core/tables.h"
#include "core/text.h"
#include "platform/keyboard.h"

namespace morse {

namespace {

constexpr int kBarRow = 21;
constexpr int kBarStartCol = 10;

// A character missing from the table is sent as one long element.
std::string_view PatternOf(const core::App& app, char c) {
  const std::string_view pattern = core::FindPattern(app.tables, c);
  return pattern.empty() ? std::string_view("a") : pattern;
}

bool IsDit(char element) { return element == 'i'; }

void DrawBar(core::App& app, int& col, bool dit) {
  app.screen.Locate(kBarRow, col);
  app.screen.SetColour(app.colours.accentFore, 7);
  app.screen.Print(dit ? "   " : "         ");
  core::SetNormalColours(app);
  col += dit ? 6 : 12;
}

}  // namespace

std::string CollectTypedKey(core::App& app) {
  std::string key = app.keyboard.Inkey();
  if (key.empty() || platform::keys::IsExtended(key)) return "";
  key = core::Upper(key);
  // On the last row of a whole-screen print area (where the prompt line
  // leaves the cursor before a practice pass) an echo would scroll the header
  // and menu bar away: the key still counts, it is just not shown there.
  const platform::TextScreen& screen = app.screen;
  const bool onScreenBottom = screen.AreaTop() == 1 && screen.CursorRow() == screen.AreaBottom() &&
                              screen.AreaBottom() == platform::TextScreen::kRows;
  if (!onScreenBottom) {
    // The PC moved to the next line when a carriage return was printed.
    if (key == platform::keys::kEnter) {
      app.screen.NewLine();
    } else {
      app.screen.Print(key);
    }
  }
  app.answerText += key;
  return key;
}

void ShowBlankSpaceNotice(core::App& app) {
  app.screen.Locate(kBarRow, kBarStartCol);
  app.screen.ShowCursor(false);
  app.screen.SetColour(app.colours.emphasisFore, 7);
  app.screen.Print(" BLANK SPACE = PRESS <SPACEBAR> ");
  core::SetNormalColours(app);
  for (int frequency = 400; frequency <= 7000; frequency += 50) {
    app.sound.Tone(frequency, 30.0 / frequency);
  }
}

void SendCharacter(core::App& app, char c, const PassTiming& timing, int mode) {
  int barCol = kBarStartCol;
  if (app.codeDisplay != 0) core::ClearRows(app, kBarRow, kBarRow);
  if (c == ' ') {
    app.sound.Pause(4 * timing.dit);
    if (mode == 2 || mode == 3) ShowBlankSpaceNotice(app);
  } else {
    for (const char element : PatternOf(app, c)) {
      const bool dit = IsDit(element);
      app.sound.Tone(app.settings.frequency, dit ? timing.dit : timing.dah);
      if (app.codeDisplay == 1) {
        DrawBar(app, barCol, dit);
      } else {
        CollectTypedKey(app);
      }
      app.sound.Pause(timing.dit);
    }
  }
  app.sound.Pause(2 * timing.dit);
}

double TextDuration(const core::App& app, std::string_view text) {
  double units = 0;
  for (const char raw : text) {
    const char c = core::Upper(raw);
    if (c == ' ') {
      units += 4;
    } else {
      for (const char element : PatternOf(app, c)) units += IsDit(element) ? 2 : 4;
    }
    units += 2;
  }
  return units;
}

bool HeldEscapeAbort(core::App& app) {
  if (app.keyboard.Inkey().empty()) return false;
  if (app.keyboard.Inkey() != platform::keys::kEsc) return false;
  while (!app.keyboard.Inkey().empty()) {
  }
  return true;
}

}  // namespace morse
