/*
 * Turns a pass's character outcomes into a practice session and hands it to the app's progress
 * store. SessionOf stamps the session with the local time in sortable form, the mode, the wpm in
 * force and the candidate. It keeps one judged symbol per non-space outcome. RecordOutcomes
 * records the session only when a store exists and the session holds symbols, then decides whether
 * to show the store's note.
 */
#include "morse/recording.h"

#include <algorithm>
#include <cmath>

#include "core/messages.h"

namespace morse {

namespace {

// "MM-DD-YYYY" and "HH:MM:SS" as one sortable local time.
std::string SortableTime(const std::string& date, const std::string& time) {
  if (date.size() != 10) return date + " " + time;
  // Month, day and year are reordered into year-month-day; a date of any other length is kept as
  // given.
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + " " + time;
}

}  // namespace

core::PracticeSession SessionOf(core::App& app, std::string_view mode,
                                const std::vector<CharacterOutcome>& outcomes, const std::string& candidate) {
  core::PracticeSession session;
  session.started = SortableTime(app.clock.DateText(), app.clock.TimeText());
  session.mode = std::string(mode);
  session.wpm = app.settings.wpm;
  session.candidate = candidate;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const CharacterOutcome& outcome = outcomes[i];
    if (outcome.symbol == ' ') continue;
    core::JudgedSymbol symbol;
    // Positions count the skipped spaces, so they index the sent text.
    symbol.position = static_cast<int>(i);
    symbol.sent = outcome.symbol;
    symbol.answer = outcome.typed;
    symbol.rightFirst = outcome.firstTry;
    if (outcome.responseSeconds) {
      // Negative times clamp to 0, and seconds are rounded to milliseconds: 0.4567 becomes 457.
      symbol.responseMs = static_cast<int>(std::lround(std::max(0.0, *outcome.responseSeconds) * 1000));
    }
    session.symbols.push_back(std::move(symbol));
  }
  return session;
}

void RecordOutcomes(core::App& app, std::string_view mode, const std::vector<CharacterOutcome>& outcomes,
                    const std::string& candidate) {
  if (app.progress == nullptr) return;
  const core::PracticeSession session = SessionOf(app, mode, outcomes, candidate);
  if (session.symbols.empty()) return;
  const core::RecordResult result = app.progress->Record(session);
  // A note is shown after every successful record. After failures it is shown only until one
  // failure note has been shown, and a success resets that.
  const bool tell = !result.note.empty() && (result.recorded || !app.progressFailureTold);
  app.progressFailureTold = !result.recorded && (app.progressFailureTold || tell);
  if (tell) core::ShowMessageText(app, " " + result.note + ". Press <ANY KEY> to continue . . . ");
}

}  // namespace morse
