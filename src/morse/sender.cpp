#include "morse/sender.h"

#include "platform/keyboard.h"
#include "shell/screen_layout.h"
#include "shell/tables.h"
#include "shell/text.h"

namespace morse {

namespace {

constexpr int kBarRow = 21;
constexpr int kBarStartCol = 10;

// A character missing from the table is sent as one long element.
std::string_view PatternOf(const shell::App& app, char c) {
  const std::string_view pattern = shell::FindPattern(app.tables, c);
  return pattern.empty() ? std::string_view("a") : pattern;
}

bool IsDit(char element) { return element == 'i'; }

void DrawBar(shell::App& app, int& col, bool dit) {
  app.screen.Locate(kBarRow, col);
  app.screen.SetColour(app.colours.accentFore, 7);
  app.screen.Print(dit ? "   " : "         ");
  shell::SetNormalColours(app);
  col += dit ? 6 : 12;
}

}  // namespace

std::string CollectTypedKey(shell::App& app) {
  std::string key = app.keyboard.Inkey();
  if (key.empty() || platform::keys::IsExtended(key)) return "";
  key = shell::Upper(key);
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

void ShowBlankSpaceNotice(shell::App& app) {
  app.screen.Locate(kBarRow, kBarStartCol);
  app.screen.ShowCursor(false);
  app.screen.SetColour(app.colours.emphasisFore, 7);
  app.screen.Print(" BLANK SPACE = PRESS <SPACEBAR> ");
  shell::SetNormalColours(app);
  for (int frequency = 400; frequency <= 7000; frequency += 50) {
    app.sound.Tone(frequency, 30.0 / frequency);
  }
}

void SendCharacter(shell::App& app, char c, const PassTiming& timing, int mode) {
  int barCol = kBarStartCol;
  if (app.codeDisplay != 0) shell::ClearRows(app, kBarRow, kBarRow);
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

double TextDuration(const shell::App& app, std::string_view text) {
  double units = 0;
  for (const char raw : text) {
    const char c = shell::Upper(raw);
    if (c == ' ') {
      units += 4;
    } else {
      for (const char element : PatternOf(app, c)) units += IsDit(element) ? 2 : 4;
    }
    units += 2;
  }
  return units;
}

bool HeldEscapeAbort(shell::App& app) {
  if (app.keyboard.Inkey().empty()) return false;
  if (app.keyboard.Inkey() != platform::keys::kEsc) return false;
  while (!app.keyboard.Inkey().empty()) {
  }
  return true;
}

}  // namespace morse
