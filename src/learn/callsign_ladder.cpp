/*
 * Runs the callsign ladder on the text screen: an introduction, then one turn per call in which
 * SendCall queues the call's sound and keeps keys typed early, ReadCopy builds the copy from those
 * keys and then from the keyboard, and learning::Ladder scores the answer and sets the next speed.
 * A replay goes through ladder.Replay; when it refuses, a note is shown and reading goes on. Each
 * answered call is recorded as a practice session of its own and the log below is redrawn. The air
 * bed plays from before the first call until OnAir::End, after which the end screen keeps a
 * finished ladder's score and shows the ten best.
 */
#include "learn/callsign_ladder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "learn/drill_air.h"
#include "learning/copy_alignment.h"
#include "learning/paris.h"
#include "morse/copy_check.h"
#include "morse/elements.h"
#include "morse/recording.h"
#include "platform/keyboard.h"
#include "platform/sound_units.h"
#include "progress/ladder_scores.h"
#include "ui/window.h"

namespace learn {
namespace {

constexpr platform::Key kReplayKey = platform::Key::Extended('@');  // F6
// ReadCopy refuses characters past this length, and DrawCopy pads to one more, so the cell after
// the copy stays blank and a backspaced character is wiped.
constexpr std::size_t kLongestCopy = 12;                            // longer than any call drawn
constexpr int kStatusRow = 6;
constexpr ui::Box kCopyBox{8, 28, 10, 52};
constexpr int kCopyRow = 9;
constexpr int kCopyCol = 31;
constexpr int kNoteRow = 12;
constexpr int kLogHeadRow = 13;
constexpr int kLogFirstRow = 14;
// DrawLog shows only the newest kLogRows results, so the log never runs past this block.
constexpr int kLogRows = 9;                       // rows 14 to 22
constexpr char kMarker = static_cast<char>(175);  // », the trainer's pointer

std::string Padded(std::string text, std::size_t width) {
  // The resize only grows: text longer than width is kept whole, never cut; Padded("W1AW", 6)
  // gives "W1AW" and two blanks.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// A speed in words a minute by PARIS: whole where it is, else to a tenth.
std::string WpmText(int cpm) {
  // Five cpm make one wpm, so 100 cpm gives "20" and 102 cpm gives "20.4".
  if (cpm % 5 == 0) return std::to_string(cpm / 5);
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%.1f", cpm / 5.0);
  return text.data();
}

std::string SpeedText(int cpm) { return WpmText(cpm) + " wpm (" + std::to_string(cpm) + " cpm, PARIS)"; }

// "MM-DD-YYYY" and "HH:MM:SS" as the store's sortable local time.
std::string FinishedStamp(core::App& app) {
  const std::string date = app.clock.DateText();
  const std::string time = app.clock.TimeText();
  // Any date not ten characters long is passed on unchanged rather than reordered.
  if (date.size() != 10) return date + " " + time;
  // The substrings at 6, 0 and 3 reorder the date to year, month and day, so the stamps sort as
  // text.
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + " " + time;
}

// A word gap of silence, then the call at `cpm` with PARIS dits; returns
// when it has been heard, or false at once when <ESC> is pressed while it
// plays (a call at the slowest speed lasts many seconds). Other keys typed
// meanwhile are kept in `early`, in order, up to the <ENTER> or <F6> that
// ends the student's part of this call.
bool SendCall(core::App& app, std::string_view call, int cpm, DrillFist& fist,
              std::deque<platform::Key>& early) {
  // The dit comes from PARIS timing at cpm / 5 wpm, converted from milliseconds to audio ticks.
  const learning::ParisTiming paris = learning::TimingAt(cpm / 5.0);
  const morse::PassTiming timing =
      morse::TimingOfDit(platform::ToTicks(platform::AudioSeconds(paris.ditMs / 1000.0)));
  // Seven dits of silence are a word gap, so each call starts clear of the one before.
  app.sound.QueuePause(7 * timing.dit);
  // The fist may change element lengths, never which elements are sent.
  const std::vector<morse::Element> elements =
      fist.Key(morse::TextElements(app.tables, call, timing), timing.dit);
  std::vector<platform::AudioSeconds> marks;
  marks.push_back(morse::QueueElements(app.sound, app.settings.frequency, elements,
                                       [&marks](const morse::Element& element, platform::AudioSeconds mark) {
                                         if (element.IsTone()) marks.push_back(mark);
                                       }));
  std::rotate(marks.begin(), marks.begin() + 1, marks.end());  // the end last
  bool answered = false;
  // After each awaited mark, keys already typed are taken without waiting, so Esc stops even a
  // slow call quickly. Once an <ENTER> or <F6> is stored, no more keys are taken here; later ones
  // stay for ReadCopy's WaitKey.
  for (const platform::AudioSeconds mark : marks) {
    app.sound.WaitHeard(mark);
    while (!answered) {
      const std::optional<platform::Key> key = app.keyboard.Inkey();
      if (!key) break;
      if (*key == platform::keys::kEsc) {
        app.sound.Stop();
        return false;
      }
      early.push_back(*key);
      answered = *key == platform::keys::kEnter || *key == kReplayKey;
    }
  }
  return true;
}

void ShowIntroduction(core::App& app, const learning::Ladder& ladder, const learning::LadderRule& rule) {
  // The clamp bounds only the step shown in the text; a stepCpm of 10 reads "2" wpm.
  const std::string step = WpmText(std::clamp(rule.stepCpm, 1, 100));
  core::ClearRows(app, 5, 23);
  core::ShowBanner(app, "Callsign Ladder", 4);
  core::PrintAt(app, 7, 5,
                std::to_string(ladder.Calls()) + " callsigns, one at a time, starting at " +
                    SpeedText(ladder.Cpm()) + ".");
  core::PrintAt(app, 9, 5, "Type each call as you hear it, then press <ENTER>.");
  core::PrintAt(app, 10, 5, "A call copied right raises the speed by " + step + " wpm;");
  core::PrintAt(app, 11, 5, "a call missed lowers it by " + step + " wpm.");
  core::PrintAt(app, 13, 5, "<F6> plays the call once more; it then scores half.");
  core::PrintAt(app, 14, 5, "A right call scores its speed in cpm times its length, over 10.");
  core::PrintAt(app, 16, 5, "A whole ladder's score goes into the table of the ten best.");
  core::ShowPromptText(app, " Press any key to start, <ESC> to return. . . ");
}

void DrawStatus(core::App& app, const learning::Ladder& ladder) {
  core::ClearRows(app, kStatusRow, kStatusRow);
  core::PrintAt(app, kStatusRow, 3,
                "Call " + std::to_string(ladder.CallNumber()) + " of " + std::to_string(ladder.Calls()) +
                    "     Speed: " + SpeedText(ladder.Cpm()) +
                    "     Score: " + std::to_string(ladder.Score()));
}

void DrawCopy(core::App& app, const std::string& copy) {
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  core::PrintAt(app, kCopyRow, kCopyCol, Padded(copy, kLongestCopy + 1));
  // The cursor is placed right after the last typed character, where the next one will appear.
  app.screen.Locate(kCopyRow, kCopyCol + static_cast<int>(copy.size()));
  core::SetNormalColours(app);
}

void ShowNote(core::App& app, std::string_view note) {
  core::ClearRows(app, kNoteRow, kNoteRow);
  if (!note.empty()) {
    app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
    core::PrintAt(app, kNoteRow, 28, note);
    core::SetNormalColours(app);
  }
}

std::string LogLine(int number, const learning::CallResult& result) {
  // The number is padded to three columns: 9 gives two blanks before it, 12 gives one, so columns
  // line up up to 99.
  std::string line = (number < 10 ? "  " : " ") + std::to_string(number) + "   " + Padded(result.call, 12) +
                     Padded(result.answer, 14) + Padded(WpmText(result.cpm) + " wpm", 10);
  line += result.right ? "right" : "wrong";
  // Ten blanks, as wide as ", replayed", keep the points column in line.
  line += result.replayed ? ", replayed" : "          ";
  if (result.right) line += "   +" + std::to_string(result.points);
  return line;
}

void DrawLog(core::App& app, const learning::Ladder& ladder) {
  const auto results = ladder.Results();
  // With 12 results, first is 3, so rows show calls 4 to 12, numbered from the results' own
  // indices.
  const std::size_t first = results.size() > kLogRows ? results.size() - kLogRows : 0;
  core::ClearRows(app, kLogFirstRow, kLogFirstRow + kLogRows - 1);
  for (std::size_t i = first; i < results.size(); ++i) {
    core::PrintAt(app, kLogFirstRow + static_cast<int>(i - first), 3,
                  LogLine(static_cast<int>(i) + 1, results[i]));
  }
}

void DrawLadderScreen(core::App& app, const learning::Ladder& ladder) {
  core::ClearRows(app, 5, 23);
  DrawStatus(app, ladder);
  ui::DrawDialog(app.screen, kCopyBox, " Your copy ");
  core::SetNormalColours(app);
  core::PrintAt(app, kLogHeadRow, 3, "  #   Sent        Copied        Speed     ");
  // Two prompt rows, split where the prompt line splits them.
  core::ShowPromptText(app,
                       " Type the call, then <ENTER>. . .                           "
                       " <F6> plays it again for half points, <ESC> stops. . . ");
}

// kAnswer comes from <ENTER>, kReplay from <F6>, kStop from <ESC>; RunCallsignLadder also starts a
// call at kReplay just to enter its reading loop.
enum class Entry { kAnswer, kReplay, kStop };

// Keys typed while the call played come first.
Entry ReadCopy(core::App& app, std::string& copy, std::deque<platform::Key>& early) {
  // Loops until <ENTER>, <F6> or <ESC>; keys are upper-cased first, so typed letters are stored as
  // capitals.
  for (;;) {
    DrawCopy(app, copy);
    platform::Key key = platform::keys::kEsc;
    if (early.empty()) {
      key = app.keyboard.WaitKey().Upper();
    } else {
      key = early.front().Upper();
      early.pop_front();
    }
    if (key == platform::keys::kEsc) return Entry::kStop;
    if (key == kReplayKey) return Entry::kReplay;
    if (key == platform::keys::kEnter) return Entry::kAnswer;
    if (key == platform::keys::kBackspace) {
      // Backspace on an empty copy does nothing.
      if (!copy.empty()) copy.pop_back();
      continue;
    }
    const char c = key.Char();
    const bool callCharacter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    // Characters other than letters, digits and '/' are dropped, as is any character past
    // kLongestCopy, with nothing shown.
    if (callCharacter && copy.size() < kLongestCopy) copy += c;
  }
}

// A call's symbols for the statistics: position by position where the copy
// is as long as the call, else aligned so one dropped character does not
// make the rest wrong. After a replay nothing was right at the first try.
std::vector<morse::CharacterOutcome> CallOutcomes(const learning::CallResult& result) {
  std::vector<morse::CharacterOutcome> outcomes =
      result.answer.size() == result.call.size()
          ? morse::CompareByPosition(result.call, result.answer)
          : learning::OutcomesOf(learning::AlignCopy(result.call, result.answer));
  // A replayed call counts every symbol as not first try, with one repeat, whatever was copied.
  if (result.replayed) {
    for (morse::CharacterOutcome& outcome : outcomes) {
      outcome.firstTry = false;
      outcome.repeats = 1;
    }
  }
  return outcomes;
}

// Each call is a session of its own: the speed it was sent at is the
// ladder's, not the settings'.
void RecordCall(core::App& app, const learning::CallResult& result) {
  if (app.progress == nullptr) return;
  core::PracticeSession session = morse::SessionOf(app, kCallsignMode, CallOutcomes(result));
  // The ladder's cpm rounds to whole wpm: 102 cpm is 20.4, stored as 20; 103 cpm is 20.6, stored
  // as 21.
  session.wpm = static_cast<int>(std::lround(result.cpm / 5.0));
  // With no symbols there is nothing to record, so the store is not touched.
  if (session.symbols.empty()) return;
  const core::RecordResult recorded = app.progress->Record(session);
  // A failure is told once, until a session is kept again.
  const bool tell = !recorded.note.empty() && (recorded.recorded || !app.progressFailureTold);
  // Traced: a first failure with a note tells and sets the flag; a second failure does not tell
  // and keeps it set; a kept session clears it, and its own note, if any, is still told.
  app.progressFailureTold = !recorded.recorded && (app.progressFailureTold || tell);
  if (tell) core::ShowMessageText(app, " " + recorded.note + ". Press <ANY KEY> to continue . . . ");
}

int RightCount(const learning::Ladder& ladder) {
  const auto results = ladder.Results();
  return static_cast<int>(
      std::count_if(results.begin(), results.end(), [](const auto& r) { return r.right; }));
}

void ShowBestScores(core::App& app, progress::Store& store, std::optional<std::int64_t> kept) {
  std::vector<progress::LadderRun> best;
  // The store is opened before reading; failing to open or read shows the same line as having no
  // whole run.
  const bool read = store.Open(false) && progress::ReadBestLadderRuns(store.Connection(), 10, best);
  core::PrintAt(app, 10, 5, "Best scores");
  core::PrintAt(app, 11, 5, "Place   Score   Top speed    Right     Finished");
  if (!read || best.empty()) {
    core::PrintAt(app, 12, 5, "No whole ladder run yet.");
    return;
  }
  for (std::size_t i = 0; i < best.size(); ++i) {
    const progress::LadderRun& run = best[i];
    // kept is the id of the run just stored; only that row gets the emphasis colour and the
    // marker.
    const bool latest = kept && run.id == *kept;
    const int row = 12 + static_cast<int>(i);
    if (latest) app.screen.SetColour(app.colours.emphasisFore, app.colours.screenBack);
    core::PrintAt(app, row, 3, latest ? std::string(1, kMarker) : " ");
    std::array<char, 96> line{};
    // The widths follow the header printed above it, so each value sits under its heading.
    std::snprintf(line.data(), line.size(), "%4zu   %6d   %7s wpm  %2d of %-3d  %s", i + 1, run.score,
                  WpmText(run.topCpm).c_str(), run.right, run.calls, run.finished.c_str());
    core::PrintAt(app, row, 5, line.data());
    core::SetNormalColours(app);
  }
}

void ShowEnd(core::App& app, progress::Store& store, const learning::Ladder& ladder) {
  core::ClearRows(app, 5, 23);
  const std::string done = std::to_string(ladder.Results().size()) + " of " + std::to_string(ladder.Calls());
  // The top speed is shown only once a call has raised it above zero.
  const std::string top = ladder.TopCpm() > 0 ? "   Top speed: " + SpeedText(ladder.TopCpm()) : "";
  std::optional<std::int64_t> kept;
  if (ladder.Finished()) {
    core::PrintAt(app, 6, 5,
                  "Ladder done: " + std::to_string(RightCount(ladder)) + " of " +
                      std::to_string(ladder.Calls()) + " calls right.");
    core::PrintAt(app, 7, 5, "Score: " + std::to_string(ladder.Score()) + top);
    std::string problem;
    kept = progress::KeepLadderRun(
        store, {0, FinishedStamp(app), ladder.Score(), ladder.TopCpm(), ladder.Calls(), RightCount(ladder)},
        problem);
    // The message is cut to 74 characters so it stays on one row from column 5.
    if (!kept) core::PrintAt(app, 8, 5, ("The score could not be kept: " + problem).substr(0, 74));
  } else {
    core::PrintAt(app, 6, 5, "Ladder stopped after " + done + " calls: a ladder stopped early is not kept.");
    core::PrintAt(app, 7, 5, "Score: " + std::to_string(ladder.Score()) + top);
  }
  ShowBestScores(app, store, kept);
  core::ShowPromptText(app, " Press any key to return. . . ");
  app.keyboard.WaitKey();
}

}  // namespace

void RunCallsignLadder(core::App& app, progress::Store& store, std::uint64_t seed,
                       const learning::LadderRule& rule,
                       const std::function<std::unique_ptr<platform::AirEffect>()>& air,
                       const DrillKeying& keying) {
  learning::Ladder ladder(rule, seed);
  DrillFist fist(keying.fist, seed);
  ShowIntroduction(app, ladder, rule);
  // <ESC> here returns before the sound check, the ladder screen or any air.
  if (app.keyboard.WaitKey() == platform::keys::kEsc) {
    core::ShowPromptText(app, "");
    return;
  }
  core::CheckSound(app);
  DrawLadderScreen(app, ladder);
  // The air starts after the screen is drawn and before the first call, so the swell pause is
  // queued ahead of the first call's word gap; air() is called only when a maker was given.
  OnAir onAir(app.sound, air ? air() : nullptr, keying.riseMs);
  bool stopped = false;
  while (!ladder.Finished() && !stopped) {
    DrawStatus(app, ladder);
    DrawCopy(app, "");
    std::deque<platform::Key> early;
    std::string copy;
    // A call heard in full starts at kReplay only to enter the reading loop; <ESC> during the
    // sound gives kStop and skips reading.
    Entry entry = SendCall(app, ladder.Call(), ladder.Cpm(), fist, early) ? Entry::kReplay : Entry::kStop;
    // The copy and any keys typed during a replay carry over, so a replay never erases what was
    // already typed.
    while (entry != Entry::kStop && (entry = ReadCopy(app, copy, early)) == Entry::kReplay) {
      if (!ladder.Replay()) {
        ShowNote(app, "Only one replay per call");
        continue;
      }
      ShowNote(app, "Played again: half points");
      if (!SendCall(app, ladder.Call(), ladder.Cpm(), fist, early)) entry = Entry::kStop;
    }
    ShowNote(app, "");
    if (entry == Entry::kStop) {
      stopped = true;
      continue;
    }
    // When Answer gives no result nothing is recorded, but the log is still redrawn.
    const std::optional<learning::CallResult> result = ladder.Answer(copy);
    if (result) RecordCall(app, *result);
    DrawLog(app, ladder);
  }
  // The bed fades out before the end screen, which waits for a key; End runs only once, so the
  // destructor's call does nothing more.
  onAir.End();
  ShowEnd(app, store, ladder);
  core::ShowPromptText(app, "");
}

}  // namespace learn
