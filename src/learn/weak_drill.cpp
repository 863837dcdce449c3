/*
 * Runs the weak-character drill. Each round sends one symbol picked by learning::WeakDrill, waits
 * for a single key, and judges it. The answer is then folded into the in-memory statistics before
 * the next pick. Statistics are read from the store once at the start, outcomes pile up as the
 * drill goes, and all of them are recorded as one session when it ends.
 */
#include "learn/weak_drill.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "cli/drawn_groups.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/drill_air.h"
#include "learn/paris_sound.h"
#include "learning/koch.h"
#include "learning/weak_pick.h"
#include "morse/recording.h"
#include "platform/keyboard.h"
#include "progress/statistics.h"

namespace learn {

void CountAnswer(learning::LearnerStats& stats, char sent, char answer, std::int64_t when) {
  // This is a linear search by symbol. A symbol sent for the first time is appended as a fresh
  // entry.
  auto symbol = std::find_if(stats.symbols.begin(), stats.symbols.end(),
                             [sent](const learning::SymbolStats& entry) { return entry.symbol == sent; });
  if (symbol == stats.symbols.end()) {
    learning::SymbolStats entry;
    entry.symbol = sent;
    stats.symbols.push_back(entry);
    // push_back may reallocate, so the iterator is set again to the new last element.
    symbol = stats.symbols.end() - 1;
  }
  symbol->sent += 1;
  // The send is already counted, so a blank answer lowers the symbol's share right without adding
  // any confusion.
  if (answer == 0) return;  // nothing answered: no confusion with anything
  if (answer == sent) {
    symbol->correct += 1;
    return;
  }
  // Confusions are kept per pair of sent and heard symbols. A new one starts at 0 and is raised
  // below, so the first miss leaves it at 1.
  auto confusion = std::find_if(stats.confusions.begin(), stats.confusions.end(), [&](const auto& entry) {
    return entry.sent == sent && entry.heard == answer;
  });
  if (confusion == stats.confusions.end()) {
    stats.confusions.push_back({sent, answer, 0, when});
    confusion = stats.confusions.end() - 1;
  }
  confusion->count += 1;
  // RunWeakDrill passes the answer's number in the drill (1, 2, 3…) as `when`, so this orders
  // misses within the drill, not by clock time.
  confusion->lastTime = when;
}

namespace {

constexpr int kPromptRow = 9;
constexpr int kFeedbackRow = 12;
constexpr int kScoreRow = 15;

learning::LearnerStats ReadStats(LearnContext& context) {
  progress::Statistics statistics;
  const bool opened = context.store.Open(false);
  // If the store does not open and reports no problem, there is no history yet, and empty
  // statistics are returned without a message.
  if (!opened && context.store.Problem().empty()) return {};  // nothing recorded yet
  if (!opened || !progress::ReadStatistics(context.store.Connection(), {}, statistics)) {
    TellStoreProblem(context.app, "Statistics not read, every symbol weighs the same");
    return {};
  }
  // The same reading as render and send --weak take, so both weigh alike.
  return cli::LearnerStatsFrom(statistics);
}

void Record(LearnContext& context, const std::vector<morse::CharacterOutcome>& outcomes) {
  core::App& app = context.app;
  // Nothing is written without a progress store or when no symbol was answered, as when Esc is
  // pressed at the first prompt.
  if (app.progress == nullptr || outcomes.empty()) return;
  core::PracticeSession session = morse::SessionOf(app, kWeakMode, outcomes);
  // The session's speed is set to the character speed whatever SessionOf filled in.
  session.wpm = context.settings.characterWpm;
  const core::RecordResult result = app.progress->Record(session);
  if (!result.note.empty())
    core::ShowMessageText(app, " " + result.note + ". Press <ANY KEY> to continue . . . ");
}

void ShowLine(core::App& app, int row, const std::string& text) {
  core::ClearRows(app, row, row);
  // The row is cleared first, so a shorter line leaves no tail of the last one; text starts at
  // column 8 and is cut at 72 characters.
  core::PrintAt(app, row, 8, text.substr(0, 72));
}

}  // namespace

WeakOutcome RunWeakDrill(LearnContext& context) {
  core::App& app = context.app;
  const learning::ParisTiming timing = context.Timing();
  const auto tone = static_cast<double>(context.settings.toneHz);
  learning::LearnerStats stats = ReadStats(context);
  learning::WeakDrill drill(std::string(learning::LessonSymbols(context.Lesson())), context.NextSeed());
  core::ShowBanner(app, "Weak characters: lesson " + std::to_string(context.Lesson()) + "'s symbols", 4);
  ShowLine(app, 6,
           "At " + SpeedText(context.settings) + ", " + std::to_string(context.settings.toneHz) + " Hz");
  core::ShowPromptText(app, "Type each symbol as you hear it . . . <ESC> ends the drill");
  core::CheckSound(app);
  WeakOutcome outcome;
  std::vector<morse::CharacterOutcome> outcomes;
  int right = 0;
  OnAir onAir(app.sound, context.Air(), DrillKeyingOf(context.settings).riseMs);
  DrillFist fist = context.Fist();
  for (;;) {
    const char sent = drill.Next(stats);
    // A 0 from the drill ends the loop just as Esc does, and the outcomes so far are still
    // recorded.
    if (sent == 0) break;
    ShowLine(app, kPromptRow, "Symbol " + std::to_string(outcomes.size() + 1) + ": listen . . .");
    const QueuedGroup queued = QueueGroup(app, std::string(1, sent), timing, tone, 0, fist);
    // The code waits only until the symbol's character has been heard, not the whole queued group.
    // The response time is measured from the clock reading taken right after.
    app.sound.WaitHeard(queued.characterEnds.front());
    const double lastElementEnd = app.clock.MonotonicSeconds();
    const platform::Key key = app.keyboard.WaitKey().Upper();
    const double answeredAt = app.clock.MonotonicSeconds();
    if (key == platform::keys::kEsc) {
      app.sound.Stop();
      break;
    }
    // A key that is no symbol (Enter, a cursor key) answers nothing.
    const char answer = key.IsOrdinary() && key.Char() > ' ' && key.Char() < 127 ? key.Char() : '\0';
    morse::CharacterOutcome& judged = outcomes.emplace_back();
    judged.symbol = sent;
    if (answer != 0) judged.typed = std::string(1, answer);
    judged.firstTry = answer == sent;
    judged.responseSeconds = answeredAt - lastElementEnd;
    outcome.prompts += sent;
    // A space stands in for no answer, so answers stays one for one with prompts.
    outcome.answers += answer != 0 ? answer : ' ';
    // Counting before the next Next call is what lets a just-missed symbol weigh more at once.
    CountAnswer(stats, sent, answer, static_cast<std::int64_t>(outcomes.size()));
    // A negative response time shows as 0 ms rather than a negative figure.
    const long ms = std::lround(std::max(0.0, *judged.responseSeconds) * 1000);
    if (judged.firstTry) {
      ++right;
      ShowLine(app, kFeedbackRow,
               learning::SymbolDisplay(sent) + " is right, in " + std::to_string(ms) + " ms");
      app.sound.WaitHeard(queued.end);
    } else {
      ShowLine(app, kFeedbackRow,
               "That was " + learning::SymbolDisplay(sent) + ", not " +
                   (judged.typed.empty() ? std::string("nothing") : learning::SymbolDisplay(answer)) +
                   ": listen again");
      app.sound.WaitHeard(queued.end);
      // The right symbol once more, a word gap on, then a word gap before
      // the next.
      app.sound.QueuePause(TicksOfMs(timing.wordGapMs));
      app.sound.WaitHeard(QueueGroup(app, std::string(1, sent), timing, tone, 0, fist).end);
    }
    // The code waits for this gap to be heard, so the next symbol never starts less than a word
    // gap after the last sound.
    app.sound.WaitHeard(app.sound.QueuePause(TicksOfMs(timing.wordGapMs)));
    ShowLine(app, kScoreRow,
             "Right at once: " + std::to_string(right) + " of " + std::to_string(outcomes.size()));
  }
  // The sound is ended before the session is recorded, since recording may show a message and wait
  // for a key.
  onAir.End();
  Record(context, outcomes);
  return outcome;
}

}  // namespace learn
