#include "morse/sender.h"

#include <optional>
#include <string>
#include <vector>

#include "core/screen_layout.h"
#include "core/text.h"
#include "platform/keyboard.h"

namespace morse {

namespace {

constexpr int kBarRow = 21;
constexpr int kBarStartCol = 10;

void DrawBar(core::App& app, int& col, bool dit) {
  app.screen.Locate(kBarRow, col);
  app.screen.SetColour(app.colours.accentFore, platform::Colour::kLightGrey);
  app.screen.Print(dit ? "   " : "         ");
  core::SetNormalColours(app);
  col += dit ? 6 : 12;
}

}  // namespace

std::optional<platform::Key> CollectTypedKey(core::App& app) {
  const std::optional<platform::Key> waiting = app.keyboard.Inkey();
  if (!waiting || waiting->IsExtended()) return std::nullopt;
  const platform::Key key = waiting->Upper();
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
      app.screen.Print(key.Text());
    }
  }
  return key;
}

namespace {

bool ShowsSpaceNotice(SendMode mode) { return mode == SendMode::kChecked || mode == SendMode::kSendOnly; }

void PrintBlankSpaceNotice(core::App& app) {
  app.screen.Locate(kBarRow, kBarStartCol);
  app.screen.ShowCursor(false);
  app.screen.SetColour(app.colours.emphasisFore, platform::Colour::kLightGrey);
  app.screen.Print(" BLANK SPACE = PRESS <SPACEBAR> ");
  core::SetNormalColours(app);
}

}  // namespace

platform::AudioSeconds QueueBlankSpaceChirp(platform::Sound& sound) {
  std::vector<platform::SweepStep> chirp;
  for (int frequency = 400; frequency <= 7000; frequency += 50) {
    chirp.push_back({static_cast<double>(frequency), platform::Ticks(30.0 / frequency)});
  }
  return sound.QueueSweep(chirp);
}

void ShowBlankSpaceNotice(core::App& app) {
  PrintBlankSpaceNotice(app);
  app.sound.WaitHeard(QueueBlankSpaceChirp(app.sound));
}

QueuedCharacter QueueCharacter(core::App& app, char c, const PassTiming& timing, SendMode mode) {
  QueuedCharacter queued;
  const auto step = [&](const Element& element, platform::AudioSeconds mark) {
    if (element.IsTone()) {
      queued.steps.push_back({mark, QueuedCharacter::Step::kTone, element.kind == ElementKind::kDit});
    } else if (element.kind == ElementKind::kWordSpace && ShowsSpaceNotice(mode)) {
      queued.steps.push_back({mark, QueuedCharacter::Step::kWordSpace, false});
      QueueBlankSpaceChirp(app.sound);
    }
  };
  queued.end =
      QueueElements(app.sound, app.settings.frequency, CharacterElements(app.tables, c, timing), step);
  return queued;
}

std::string ShowCharacter(core::App& app, const QueuedCharacter& queued, SendMode mode, bool codeBars) {
  std::string typed;
  int barCol = kBarStartCol;
  if (codeBars) core::ClearRows(app, kBarRow, kBarRow);
  for (const QueuedCharacter::Due& due : queued.steps) {
    app.sound.WaitHeard(due.mark);
    if (due.step == QueuedCharacter::Step::kWordSpace) {
      if (ShowsSpaceNotice(mode)) PrintBlankSpaceNotice(app);
    } else if (codeBars) {
      DrawBar(app, barCol, due.dit);
    } else if (const std::optional<platform::Key> key = CollectTypedKey(app)) {
      typed += key->Char();
    }
  }
  app.sound.WaitHeard(queued.end);
  return typed;
}

std::string SendCharacter(core::App& app, char c, const PassTiming& timing, SendMode mode, bool codeBars) {
  return ShowCharacter(app, QueueCharacter(app, c, timing, mode), mode, codeBars);
}

double TextDuration(const core::App& app, std::string_view text) {
  // With a dit of one tick the elements' ticks count dit lengths.
  const PassTiming unitTiming = TimingOfDit(platform::Ticks(1));
  double units = 0;
  // A character's elements at a time, so memory stays small for any text.
  for (const char c : text) {
    for (const Element& element : CharacterElements(app.tables, core::Upper(c), unitTiming))
      units += element.ticks.Count();
  }
  return units;
}

bool HeldEscapeAbort(core::App& app) {
  if (!app.keyboard.Inkey()) return false;
  if (app.keyboard.Inkey() != platform::keys::kEsc) return false;
  while (app.keyboard.Inkey()) {
  }
  return true;
}

}  // namespace morse
