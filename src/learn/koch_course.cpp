/*
 * Runs one Koch course session from the start prompt to the results screen. RunKochSession draws
 * the groups from a seed and waits for Enter. PlayAndCopy then queues each group and reads keys
 * whenever a character's last tone has been heard, so the copy is typed while the sound plays.
 * When Enter ends the copy, it is aligned against the sent text. Record sends each symbol's
 * outcome to the statistics, KeepScore adds the session to the lesson history and judges the gate,
 * and ShowResults prints the counts with the gate text KeepScore built. Esc at the prompt or
 * during the copy returns an unscored outcome.
 */
#include "learn/koch_course.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/drill_air.h"
#include "learn/paris_sound.h"
#include "learning/koch.h"
#include "learning/lesson_gate.h"
#include "morse/recording.h"
#include "platform/keyboard.h"
#include "progress/learn_store.h"
#include "ui/window.h"

namespace learn {
namespace {

// The copy's window: the latest lines of what was typed, as typed.
constexpr int kCopyTop = 8;
constexpr int kCopyBottom = 20;
constexpr int kCopyLeft = 5;
constexpr int kCopyRight = 76;
// With these edges the width is 76 - 5 - 3 = 68 characters, and kCopyLines gives 20 - 8 - 1 = 11
// visible rows inside the dialog's frame.
constexpr std::size_t kCopyWidth = kCopyRight - kCopyLeft - 3;
constexpr int kCopyLines = kCopyBottom - kCopyTop - 1;

// Wraps the copy into fixed 68-character lines with no word breaks and draws only the last 11. A
// 750-character copy makes 12 lines: eleven full lines of 68 (748 characters) and one of 2, so
// first is 1 and the oldest line scrolls off. Each row is padded with spaces to the full width so
// that a shorter line overwrites what was drawn there before.
void ShowCopy(core::App& app, const std::string& copy) {
  std::vector<std::string> lines{""};
  for (const char c : copy) {
    // A new line starts only before a character that would overflow the current one, so exactly 68
    // characters stay on one line and an empty copy is still one empty line.
    if (lines.back().size() == kCopyWidth) lines.emplace_back();
    lines.back() += c;
  }
  const std::size_t first = lines.size() > kCopyLines ? lines.size() - kCopyLines : 0;
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  for (int i = 0; i < kCopyLines; ++i) {
    const std::size_t line = first + static_cast<std::size_t>(i);
    std::string text = line < lines.size() ? lines[line] : std::string();
    text.resize(kCopyWidth, ' ');
    core::PrintAt(app, kCopyTop + 1 + i, kCopyLeft + 2, text);
  }
  core::SetNormalColours(app);
}

// What a key did to the copy: it was taken in (even when ignored), Esc asked to stop, or Enter
// ended the copy.
enum class CopyKey { kTaken, kStop, kDone };

// A key typed as copy: Backspace takes back the last character, Esc stops,
// Enter is the end of the copy. Keys that are no text are left out.
CopyKey TakeCopyKey(std::string& copy, platform::Key key) {
  if (key == platform::keys::kEsc) return CopyKey::kStop;
  if (key == platform::keys::kEnter) return CopyKey::kDone;
  if (key == platform::keys::kBackspace) {
    if (!copy.empty()) copy.pop_back();
  } else if (key.IsOrdinary() && key.Char() >= ' ' && key.Char() < 127) {
    copy += key.Upper().Char();
  }
  return CopyKey::kTaken;
}

// Builds the sent text the copy is aligned against: the groups with one space between them and
// none at the ends. {"ABCDE","FGHIJ"} gives "ABCDE FGHIJ".
std::string Joined(const std::vector<std::string>& groups) {
  std::string text;
  for (const std::string& group : groups) {
    if (!text.empty()) text += ' ';
    text += group;
  }
  return text;
}

// Sends the groups while the copy is typed; none when the student stopped.
std::optional<std::string> PlayAndCopy(LearnContext& context, const std::vector<std::string>& groups,
                                       DrillFist& fist) {
  core::App& app = context.app;
  const learning::ParisTiming timing = context.Timing();
  std::string copy;
  ui::DrawDialog(app.screen, {kCopyTop, kCopyLeft, kCopyBottom, kCopyRight}, " Your copy ");
  ShowCopy(app, copy);
  core::ShowPromptText(app, "Copy the groups as they play . . . <ESC> stops the session");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Each group's elements already end with a character gap, so only the rest of a word gap
    // (wordGapMs - characterGapMs) is added after it. The last group gets none.
    const double gapAfter = g + 1 < groups.size() ? timing.wordGapMs - timing.characterGapMs : 0;
    const QueuedGroup queued = QueueGroup(app, groups[g], timing, context.settings.toneHz, gapAfter, fist);
    // Blocks until each character's last tone has been heard, then takes every key typed
    // meanwhile. Keys are therefore read once per character rather than as they arrive.
    for (const platform::AudioSeconds mark : queued.characterEnds) {
      app.sound.WaitHeard(mark);
      bool changed = false;
      while (const std::optional<platform::Key> key = app.keyboard.Inkey()) {
        // Enter while the groups still play is taken as nothing: the copy
        // ends once they are over.
        if (TakeCopyKey(copy, *key) == CopyKey::kStop) {
          // Silences whatever is still queued, so the remaining groups do not play after Esc.
          app.sound.Stop();
          return std::nullopt;
        }
        changed = true;
      }
      // Redraws at most once per character, and only when a key arrived.
      if (changed) ShowCopy(app, copy);
    }
  }
  // By this point every group has been queued and the last character's tone heard; the student now
  // finishes typing at leisure.
  core::ShowPromptText(app, "Finish the copy, then <ENTER> . . . <ESC> drops it");
  for (;;) {
    // WaitKey blocks here. Text and Backspace redraw and keep waiting, Esc drops the copy, and
    // Enter returns it even when it is empty.
    const CopyKey taken = TakeCopyKey(copy, app.keyboard.WaitKey());
    if (taken == CopyKey::kStop) return std::nullopt;
    if (taken == CopyKey::kDone) return copy;
    ShowCopy(app, copy);
  }
}

// Does nothing when there is no progress store or the alignment holds no symbols. Otherwise it
// records one Koch-mode session of per-symbol outcomes at the character speed. A note from the
// store is shown and waits for a key.
void Record(LearnContext& context, const learning::Alignment& alignment) {
  core::App& app = context.app;
  if (app.progress == nullptr || alignment.symbols.empty()) return;
  core::PracticeSession session = morse::SessionOf(app, kKochMode, learning::OutcomesOf(alignment));
  session.wpm = context.settings.characterWpm;
  const core::RecordResult result = app.progress->Record(session);
  if (!result.note.empty())
    core::ShowMessageText(app, " " + result.note + ". Press <ANY KEY> to continue . . . ");
}

// Keeps the session's score and returns the lesson to offer next.
int KeepScore(LearnContext& context, int lesson, learning::SessionScore score, std::string& gateText) {
  core::App& app = context.app;
  const learning::GateRule rule{context.settings.gatePercent, context.settings.gateMinimum};
  // The start time is taken from a session built with no outcomes; only its started field is used.
  progress::KochSession kept{morse::SessionOf(app, kKochMode, {}).started, lesson, score.symbols,
                             score.right};
  std::vector<progress::KochSession> history;
  sqlite3* db = context.store.Open(true) ? context.store.Connection() : nullptr;
  if (db == nullptr || !progress::AddKochSession(db, kept) || !progress::ReadKochSessions(db, history)) {
    TellStoreProblem(app, "Lesson history not saved");
    history = {kept};
  }
  std::vector<learning::SessionScore> scores;
  for (const progress::KochSession& session : history) {
    if (session.lesson == lesson) scores.push_back({session.symbols, session.right});
  }
  const learning::GateCount count = learning::CountForGate(scores, rule);
  const int next = learning::LessonAfter(lesson, scores, rule);
  // Integer percent over the symbols the gate counted: 171 right of 200 gives 85.
  const int percent = count.symbols > 0 ? static_cast<int>(count.right * 100 / count.symbols) : 0;
  if (next > lesson) {
    gateText = "Lesson " + std::to_string(next) + " is open: its new symbol is " +
               learning::SymbolDisplay(learning::NewestSymbol(next));
    // The settings advance only when they hold exactly this lesson; the new lesson is then saved
    // at once.
    if (context.settings.lesson == lesson) {
      context.settings.lesson = next;
      context.SaveSettings();
    }
  } else if (lesson == learning::kLastLesson) {
    gateText = "This is the course's last lesson";
  } else {
    gateText = "Lesson " + std::to_string(lesson) + ": " + std::to_string(percent) + " % over the latest " +
               std::to_string(count.symbols) + " symbols; " + std::to_string(rule.percent) + " % over " +
               std::to_string(rule.minimumSymbols) + " opens the next";
  }
  return next;
}

// Clears the screen below the header and shows the session's totals: missed, swapped and extra
// counts, then up to eight confusion pairs on rows 11 to 18. stable_sort orders the pairs by
// count, highest first, and keeps the map's (sent, copied) order among equal counts. The gate text
// is cut to 72 characters.
void ShowResults(core::App& app, int lesson, const learning::Alignment& alignment,
                 const std::string& gateText) {
  core::ClearRows(app, 3, 25);
  core::ShowBanner(app, "Koch course: lesson " + std::to_string(lesson) + ", results", 4);
  const learning::SessionScore score = learning::ScoreOf(alignment);
  // Truncating integer percent; no symbols gives 0 rather than a division by zero.
  const int percent = score.symbols > 0 ? score.right * 100 / score.symbols : 0;
  core::PrintAt(app, 7, 8,
                "Right: " + std::to_string(score.right) + " of " + std::to_string(score.symbols) +
                    " symbols, " + std::to_string(percent) + " %");
  int missed = 0;
  int swapped = 0;
  std::map<std::pair<char, char>, int> confusions;
  for (const learning::AlignedSymbol& symbol : alignment.symbols) {
    if (symbol.mark == learning::Mark::kMissed) ++missed;
    if (symbol.mark == learning::Mark::kSwapped) ++swapped;
    // Each confused symbol is tallied under the pair of what was sent and what was copied.
    if (symbol.Confused()) ++confusions[{symbol.sent, *symbol.copied}];
  }
  core::PrintAt(app, 8, 8,
                "Missed: " + std::to_string(missed) + "   Swapped: " + std::to_string(swapped) +
                    "   Extra: " + std::to_string(alignment.extra.size()));
  std::vector<std::pair<int, std::pair<char, char>>> ranked;
  for (const auto& [pair, count] : confusions) ranked.emplace_back(count, pair);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  core::PrintAt(app, 10, 8, ranked.empty() ? "No symbol was heard as another." : "Heard as another symbol:");
  for (std::size_t i = 0; i < ranked.size() && i < 8; ++i) {
    const auto& [count, pair] = ranked[i];
    core::PrintAt(app, 11 + static_cast<int>(i), 10,
                  learning::SymbolDisplay(pair.first) + " as " + learning::SymbolDisplay(pair.second) + ": " +
                      std::to_string(count));
  }
  core::PrintAt(app, 20, 8, gateText.substr(0, 72));
  core::ShowPromptText(app, "Press <ANY KEY> to continue . . .");
  app.keyboard.WaitKey();
}

}  // namespace

// The session length is kept in tenths of a minute: 25 becomes 2.5 minutes, which SessionGroups
// turns into a group count at the current timing.
std::vector<std::string> DrawSessionGroups(const LearnContext& context, learning::SeededRandom& random) {
  const int count = learning::SessionGroups(context.settings.sessionTenths / 10.0, context.Timing());
  return learning::KochGroups(context.Lesson(), count, random);
}

KochOutcome RunKochSession(LearnContext& context) {
  core::App& app = context.app;
  KochOutcome outcome;
  outcome.lesson = context.Lesson();
  outcome.nextLesson = outcome.lesson;
  // The seed is drawn before the groups, so a fixed seed repeats the same groups.
  learning::SeededRandom random(context.NextSeed());
  const std::vector<std::string> groups = DrawSessionGroups(context, random);
  core::ShowBanner(app, "Koch course: lesson " + std::to_string(outcome.lesson), 4);
  std::string symbols;
  for (const char symbol : learning::LessonSymbols(outcome.lesson))
    symbols += learning::SymbolDisplay(symbol) + " ";
  // The symbol list is cut to 62 characters so it fits the row.
  core::PrintAt(app, 6, 8, "Symbols: " + symbols.substr(0, 62));
  core::PrintAt(app, 7, 8,
                std::to_string(groups.size()) + " groups of five at " + SpeedText(context.settings) + ", " +
                    std::to_string(context.settings.toneHz) + " Hz");
  core::ShowPromptText(app, "Press <ENTER> to start the groups, <ESC> to go back");
  core::CheckSound(app);
  // Keys other than Esc and Enter are ignored here.
  for (;;) {
    const platform::Key key = app.keyboard.WaitKey();
    if (key == platform::keys::kEsc) return outcome;
    if (key == platform::keys::kEnter) break;
  }
  // The band conditions run only while the groups play. End is called before the copy is checked,
  // so they stop whether the copy was kept or dropped.
  OnAir onAir(app.sound, context.Air(), DrillKeyingOf(context.settings).riseMs);
  DrillFist fist = context.Fist();
  const std::optional<std::string> copy = PlayAndCopy(context, groups, fist);
  onAir.End();
  if (!copy) return outcome;
  outcome.scored = true;
  // From here the outcome is scored. Recording, gating and the results screen run in this order
  // because ShowResults needs the gate text KeepScore builds.
  outcome.alignment = learning::AlignCopy(Joined(groups), *copy);
  Record(context, outcome.alignment);
  std::string gateText;
  outcome.nextLesson = KeepScore(context, outcome.lesson, learning::ScoreOf(outcome.alignment), gateText);
  ShowResults(app, outcome.lesson, outcome.alignment, gateText);
  return outcome;
}

}  // namespace learn
