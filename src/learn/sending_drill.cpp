#include "learn/sending_drill.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/sending_drill_model.h"
#include "learning/koch.h"
#include "platform/key_input_choice.h"
#include "platform/keyboard.h"
#include "platform/signal_pipe.h"
#include "progress/sending_store.h"

namespace learn {
namespace {

constexpr int kKeyRow = 6;
constexpr int kSendRow = 9;
constexpr int kKeyedRow = 10;
constexpr int kMarksRow = 11;
constexpr int kSummaryRow = 13;
constexpr int kBarsHeadRow = 15;
constexpr int kBarsRow = 16;  // five rows
constexpr int kWorstRow = 22;
constexpr int kLabelCol = 3;
constexpr int kTextCol = 11;
constexpr int kBarWidth = 40;
constexpr std::size_t kTextWidth = 80 - kTextCol;
constexpr std::size_t kToldWidth = 76;
// The longest the screen waits between looks while a line is keyed: the
// decoded text follows the key this closely.
constexpr double kLookSeconds = 0.02;

std::string Fixed(double value, int decimals) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

std::string Shown(std::string_view symbols) {
  std::string text;
  for (const char c : symbols) text += c == ' ' ? std::string(" ") : learning::SymbolDisplay(c);
  return text;
}

// "YYYY-MM-DD HH:MM:SS" from the trainer's "MM-DD-YYYY" and "HH:MM:SS".
std::string Stamp(core::App& app) {
  const std::string date = app.clock.DateText();
  const std::string time = app.clock.TimeText();
  if (date.size() != 10) return date + " " + time;
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + " " + time;
}

void ShowRow(core::App& app, int row, int col, const std::string& text) {
  core::ClearRows(app, row, row);
  core::PrintAt(app, row, col, text.substr(0, static_cast<std::size_t>(std::max(0, 80 - col))));
}

keying::KeyerSettings KeyerOf(const progress::LearnSettings& settings) {
  keying::KeyerSettings keyer;
  keyer.mode = settings.keyer == 0   ? keying::KeyerMode::kStraight
               : settings.keyer == 1 ? keying::KeyerMode::kIambicA
                                     : keying::KeyerMode::kIambicB;
  keyer.dit = keying::DitAtWpm(settings.characterWpm);
  return keyer;
}

void WaitForKey(LearnContext& context, int fd, double seconds) {
  if (context.waitForKey) {
    context.waitForKey(fd, seconds);
    return;
  }
  pollfd watched{fd, POLLIN, 0};
  poll(&watched, fd >= 0 ? 1 : 0, std::max(1, static_cast<int>(std::lround(seconds * 1000))));
}

void Sound(core::App& app, const std::vector<keying::KeyEdge>& edges, double toneHz) {
  for (const keying::KeyEdge& edge : edges) {
    if (edge.down) {
      app.sound.KeyDown(toneHz);
    } else {
      app.sound.KeyUp();
    }
  }
}

enum class LineEnd { kDone, kStopped, kKeyLost, kEnded };

struct LineRun {
  LineEnd end = LineEnd::kDone;
  std::string lostWhy;
  int signal = 0;  // the one that ended the program, for kEnded
};

// How the key in hand is read and heard.
struct KeyInHand {
  platform::KeySource& source;
  // The terminal's own source holds the terminal: keys typed come through it.
  bool hasKeys = false;
  // A practice oscillator sounds itself; a sidetone would reach its
  // microphone too.
  bool sidetone = true;
};

// The line keyed until it is over, <ESC>, the key's loss or a signal that
// ends the program. Keys typed on the terminal come through the source when
// it holds the terminal, else from the keyboard.
LineRun KeyLine(LearnContext& context, const KeyInHand& inHand, SendingDrillModel& drill,
                platform::SignalPipe* ending) {
  core::App& app = context.app;
  platform::KeySource& source = inHand.source;
  const bool sourceHasKeys = inHand.hasKeys;
  const auto toneHz = static_cast<double>(context.settings.toneHz);
  const auto sidetone = [&](const std::vector<keying::KeyEdge>& edges) {
    if (inHand.sidetone) Sound(app, edges, toneHz);
  };
  std::string shown;
  for (;;) {
    if (const int signal = ending != nullptr ? ending->Take() : 0) {
      app.sound.KeyUp();
      return {LineEnd::kEnded, {}, signal};
    }
    for (const platform::KeyInputEvent& event : source.Read()) {
      if (const auto* contact = std::get_if<platform::ContactEvent>(&event)) {
        sidetone(drill.Contact(*contact));
      } else if (const auto* typed = std::get_if<platform::TypedKey>(&event)) {
        if (typed->key == platform::keys::kEsc) {
          app.sound.KeyUp();
          return {LineEnd::kStopped, {}};
        }
      } else if (const auto* ended = std::get_if<platform::SourceEnded>(&event)) {
        app.sound.KeyUp();
        return {LineEnd::kKeyLost, ended->reason};
      }
    }
    if (!sourceHasKeys) {
      const std::optional<platform::Key> key = app.keyboard.Inkey();
      if (key && *key == platform::keys::kEsc) {
        app.sound.KeyUp();
        return {LineEnd::kStopped, {}};
      }
    }
    // A key heard late is judged up to where it has been heard.
    Seconds now(app.clock.MonotonicSeconds());
    if (const std::optional<Seconds> told = source.ToldUpTo()) now = std::min(now, *told);
    sidetone(drill.Advance(now));
    if (drill.Decoded() != shown) {
      shown = drill.Decoded();
      // Written over in place, so the row's label stays beside it.
      std::string text = Shown(shown).substr(0, kTextWidth);
      text.resize(kTextWidth, ' ');
      core::PrintAt(app, kKeyedRow, kTextCol, text);
    }
    if (drill.Over(now)) return {LineEnd::kDone, {}};
    double wait = kLookSeconds;
    if (const std::optional<Seconds> next = drill.NextStep()) {
      wait = std::clamp((*next - now).count(), 0.001, kLookSeconds);
    }
    WaitForKey(context, source.WaitFd(), wait);
  }
}

std::string WorstText(const SendingResult& result) {
  std::string text;
  for (const decoding::WorstCharacter& worst : result.report.worst) {
    if (worst.wrong == 0 && worst.timingOff < 0.25) continue;  // keyed well enough
    if (!text.empty()) text += ", ";
    text += learning::SymbolDisplay(worst.symbol);
    if (worst.wrong > 0) {
      text += " (" + std::to_string(worst.wrong) + " of " + std::to_string(worst.sent) + " wrong)";
    } else {
      text += " (off by " + Fixed(worst.timingOff, 2) + " dits)";
    }
  }
  return text.empty() ? "none: every character right and well timed" : text;
}

void ShowReport(core::App& app, const SendingResult& result) {
  core::ClearRows(app, kSendRow, kWorstRow);
  const AlignmentLines lines = AlignmentOf(result);
  core::PrintAt(app, kSendRow, kLabelCol, "Sent:");
  core::PrintAt(app, kSendRow, kTextCol, lines.intended.substr(0, 69));
  core::PrintAt(app, kKeyedRow, kLabelCol, "Keyed:");
  core::PrintAt(app, kKeyedRow, kTextCol, lines.keyed.substr(0, 69));
  app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
  core::PrintAt(app, kMarksRow, kTextCol, lines.marks.substr(0, 69));
  core::SetNormalColours(app);
  std::string summary;
  if (result.report.expected) {
    const decoding::ExpectedReport& expected = *result.report.expected;
    summary =
        std::to_string(expected.sent - expected.errors) + " of " + std::to_string(expected.sent) + " right";
    if (expected.extra > 0) summary += ", " + std::to_string(expected.extra) + " extra";
  }
  const decoding::TimingSummary& overall = result.report.overall;
  if (overall.wpm > 0) summary += "   Keyed at " + Fixed(overall.wpm, 1) + " wpm (PARIS)";
  if (overall.dahDitRatio) summary += "   Dah/dit " + Fixed(*overall.dahDitRatio, 2);
  core::PrintAt(app, kSummaryRow, kLabelCol, summary);
  core::PrintAt(app, kBarsHeadRow, kLabelCol,
                "Timing in dits   mean spread   0   1   2   3   4   5   6   7   8");
  const std::vector<std::string> bars = TimingBars(result.timing, kBarWidth);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    core::PrintAt(app, kBarsRow + static_cast<int>(i), kLabelCol, bars[i]);
  }
  core::PrintAt(app, kWorstRow, kLabelCol, ("Worst: " + WorstText(result)).substr(0, 76));
}

std::string SourceName(const platform::KeyInputChoice& choice) {
  switch (choice.kind) {
    case platform::KeyInputKind::kTerminal: return "terminal";
    case platform::KeyInputKind::kInputDevice: return "evdev";
    case platform::KeyInputKind::kSerial: return "serial";
    case platform::KeyInputKind::kMidi: return "midi";
    case platform::KeyInputKind::kAudio: return "audio";
  }
  return "key";
}

// Keeps the line; what went wrong when it could not.
std::optional<std::string> Keep(LearnContext& context, const SendingResult& result,
                                const std::string& started, const platform::KeyInputChoice& choice,
                                std::string_view ended) {
  std::string problem;
  const progress::SendingSession session =
      SessionOf(result, started, context.settings.characterWpm, SourceName(choice), std::string(ended));
  if (progress::KeepSendingSession(context.store, session, problem)) return std::nullopt;
  return problem;
}

// A terminal closed (SIGHUP) or the program told to end (SIGTERM) while a
// line is keyed: the terminal may be the key itself, gone like an unplugged
// adapter, so the line is kept as a lost key's is, before the signal is let
// end the program. The handling that gives the terminal back waits till then.
std::optional<platform::SignalPipe> WatchForTheEnd() {
  try {
    return std::optional<platform::SignalPipe>(std::in_place, std::initializer_list<int>{SIGHUP, SIGTERM},
                                               platform::SignalPipe::Earlier::kHeld);
  } catch (const std::system_error&) {
    return std::nullopt;  // no descriptor left: the line is lost as it was before
  }
}

// Lines of words for the message rows, each at most `width` long.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find_first_of(" \n", from);
    if (to == std::string_view::npos) to = text.size();
    const std::string_view word = text.substr(from, to - from);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!word.empty()) line += (line.empty() ? "" : " ") + std::string(word);
    if (to < text.size() && text[to] == '\n') {
      lines.push_back(line);
      line.clear();
    }
    from = to + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The next key typed: through the source while it holds the terminal (its
// contacts meanwhile are let go by), else from the keyboard. A source that
// ends answers <ESC>.
platform::Key NextKey(LearnContext& context, platform::KeySource& source, bool sourceHasKeys) {
  if (!sourceHasKeys) return context.app.keyboard.WaitKey();
  for (;;) {
    for (const platform::KeyInputEvent& event : source.Read()) {
      if (const auto* typed = std::get_if<platform::TypedKey>(&event)) return typed->key;
      if (std::holds_alternative<platform::SourceEnded>(event)) return platform::keys::kEsc;
    }
    WaitForKey(context, source.WaitFd(), 0.1);
  }
}

// The prompt takes the last row alone, so a device's long name leaves the
// message two rows above it.
void TellKeyLost(core::App& app, const std::string& why) {
  core::ShowPromptText(app, " Press any key to return. . . ");
  app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
  const std::string told = "The key is gone (" + why + "); what you keyed is kept.";
  std::vector<std::string> parts = Wrapped(told, kToldWidth);
  if (parts.size() > 2) {  // a long path: cut anywhere rather than lose the end
    parts.clear();
    for (std::size_t at = 0; at < told.size(); at += kToldWidth) parts.push_back(told.substr(at, kToldWidth));
  }
  int row = 23;
  for (const std::string& part : parts) {
    if (row > 24) break;
    ShowRow(app, row++, kLabelCol, part);
  }
  core::SetNormalColours(app);
  app.keyboard.WaitKey();
}

void TellAndWait(core::App& app, int row, std::string_view text) {
  int r = row;
  for (const std::string& line : Wrapped(text, 74)) {
    if (r > 22) break;
    ShowRow(app, r++, kLabelCol, line);
  }
  core::ShowPromptText(app, " Press any key to return. . . ");
  app.keyboard.WaitKey();
}

// The key chosen, opened; none, with the reason shown, when it cannot be.
std::unique_ptr<platform::KeySource> OpenKey(LearnContext& context, const platform::KeyInputChoice& choice) {
  std::unique_ptr<platform::KeySource> source;
  if (context.openKey) {
    try {
      source = context.openKey(choice);
    } catch (const platform::KeySourceError& error) {
      TellAndWait(context.app, kSendRow, std::string("The key could not be opened. ") + error.what());
      return nullptr;
    }
  }
  if (!source) TellAndWait(context.app, kSendRow, "No key can be opened here.");
  return source;
}

void ShowLineToSend(LearnContext& context, const platform::KeySource& source, const std::string& intended,
                    int line) {
  core::App& app = context.app;
  core::ClearRows(app, 5, 23);
  // The key's description can fill a row of its own (a device's name).
  ShowRow(app, kKeyRow, kLabelCol, "Key: " + source.Describe());
  ShowRow(app, kKeyRow + 1, kLabelCol,
          std::string(KeyerName(context.settings.keyer)) + " at " + SpeedText(context.settings));
  core::PrintAt(app, kSendRow, kLabelCol, "Send:");
  core::PrintAt(app, kSendRow, kTextCol, Shown(intended).substr(0, 69));
  core::PrintAt(app, kKeyedRow, kLabelCol, "Keyed:");
  core::ShowPromptText(app, " Line " + std::to_string(line) +
                                ": key it; it is judged when you stop. <ESC> ends the drill . . . ");
}

// The line keyed with SIGHUP and SIGTERM held for it; one that came as the
// line ended is told as having ended it.
LineRun KeyLineWatched(LearnContext& context, const KeyInHand& inHand, SendingDrillModel& drill) {
  std::optional<platform::SignalPipe> ending = WatchForTheEnd();
  LineRun run = KeyLine(context, inHand, drill, ending ? &*ending : nullptr);
  const int late = ending ? ending->GiveBack() : 0;
  if (late != 0 && run.end != LineEnd::kEnded) run = {LineEnd::kEnded, {}, late};
  return run;
}

}  // namespace

std::string_view KeyerName(int keyer) {
  switch (keyer) {
    case 0: return "Straight key";
    case 1: return "Iambic A";
    default: return "Iambic B";
  }
}

void RunSendingDrill(LearnContext& context) {
  core::App& app = context.app;
  core::ShowBanner(app, "Sending practice", 4);
  core::PrintAt(app, 7, 10, "What to send:");
  int row = 9;
  for (const learning::SendingMaterial material : learning::kSendingMaterials) {
    std::string label = std::to_string(row - 8) + "  " + std::string(learning::MaterialName(material));
    if (material == learning::SendingMaterial::kKoch)
      label += " of lesson " + std::to_string(context.Lesson());
    core::PrintAt(app, row++, 12, label);
  }
  core::PrintAt(app, 14, 10,
                "With " + std::string(KeyerName(context.settings.keyer)) + " on " +
                    context.settings.keyInput + ", at " + SpeedText(context.settings));
  core::ShowPromptText(app, " Press 1 to 4 to choose, <ESC> to return. . . ");
  for (;;) {
    const platform::Key key = app.keyboard.WaitKey();
    if (key == platform::keys::kEsc) return;
    const int choice = key.IsOrdinary() ? key.Char() - '1' : -1;
    if (choice >= 0 && choice < static_cast<int>(std::size(learning::kSendingMaterials))) {
      core::ClearRows(app, 5, 23);
      RunSendingDrill(context, learning::kSendingMaterials[static_cast<std::size_t>(choice)]);
      return;
    }
    app.sound.Bell();
  }
}

void RunSendingDrill(LearnContext& context, learning::SendingMaterial material) {
  core::App& app = context.app;
  core::ShowBanner(app, "Sending practice: " + std::string(learning::MaterialName(material)), 4);
  const std::optional<platform::KeyInputChoice> choice = platform::ParseKeyInput(context.settings.keyInput);
  if (!choice) {
    TellAndWait(app, kSendRow,
                "The key \"" + context.settings.keyInput +
                    "\" is none the trainer knows. Name one with learn --key: " +
                    std::string(platform::kKeyInputForms) + ".");
    return;
  }
  std::unique_ptr<platform::KeySource> source = OpenKey(context, *choice);
  if (!source) return;
  const bool sourceHasKeys = choice->kind == platform::KeyInputKind::kTerminal;
  const keying::KeyerSettings keyer = KeyerOf(context.settings);
  core::CheckSound(app);
  for (int line = 1;; ++line) {
    const std::string intended = learning::SendingText(material, context.Lesson(), context.NextSeed());
    ShowLineToSend(context, *source, intended, line);
    const std::string started = Stamp(app);
    SendingDrillModel drill(app.tables, intended, keyer);
    const LineRun run = KeyLineWatched(
        context, {*source, sourceHasKeys, choice->kind != platform::KeyInputKind::kAudio}, drill);
    if (run.end == LineEnd::kEnded) {
      source.reset();
      if (drill.Keyed()) Keep(context, drill.Finish(), started, *choice, "stopped");
      std::raise(run.signal);
      return;  // the signal's handling let the program go on
    }
    if (run.end == LineEnd::kStopped && !drill.Keyed()) return;
    const SendingResult result = drill.Finish();
    ShowReport(app, result);
    const std::string_view ended = run.end == LineEnd::kDone      ? "done"
                                   : run.end == LineEnd::kStopped ? "stopped"
                                                                  : "key lost";
    if (drill.Keyed()) {
      if (const std::optional<std::string> problem = Keep(context, result, started, *choice, ended)) {
        core::ShowMessageText(
            app, (" Line not saved: " + *problem).substr(0, 70) + ". Press <ANY KEY> to continue . . . ");
      }
    }
    if (run.end == LineEnd::kKeyLost) {
      source.reset();  // gives the device back before the student reads why
      TellKeyLost(app, run.lostWhy);
      return;
    }
    if (run.end == LineEnd::kStopped) {
      core::ShowPromptText(app, " Press any key to return. . . ");
      NextKey(context, *source, sourceHasKeys);
      return;
    }
    core::ShowPromptText(app, " <ENTER> the next line, <ESC> ends the drill. . . ");
    platform::Key key = platform::keys::kEnter;
    do {
      key = NextKey(context, *source, sourceHasKeys);
    } while (key != platform::keys::kEnter && key != platform::keys::kEsc);
    if (key == platform::keys::kEsc) return;
  }
}

}  // namespace learn
