// The test modes of a sending pass: the start (instructions, Auto Speed, the
// start confirmation, the typing area) and the end (finish typing, clean-up,
// editor, result file, results).

#include "exams/test_pass.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/help_text.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "examiner/examiner.h"
#include "exams/result_file.h"
#include "exams/results.h"
#include "morse/recording.h"
#include "platform/keyboard.h"
#include "ui/editor.h"
#include "ui/window.h"

namespace exams {
namespace {

constexpr char kBackspace = 8;
constexpr char kCr = 13;
constexpr ui::EditArea kAnswerArea{6, 22, 10, 70};
// Auto Speed counts 17.77 clock ticks as one second, as it always has.
constexpr double kAutoSpeedTicksPerSecond = 17.77;

void ShowTypingInstructions(core::App& app) {
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  core::ClearRows(app, 24, 25);
  core::PrintAt(app, 24, 7, " Type only alphanumerics until finished: then <ENTER> to edit.");
  core::PrintAt(
      app, 25, 7,
      std::string(" <Backspace> may be used but will produce ") + kBackspace + " (auto-corrected later). ");
  core::SetNormalColours(app);
}

// Prints the estimate and asks whether to stretch the dit so the text takes
// as long as its length in words needs at the set speed. Returns the timing
// of this pass: the stretched one on Y, else the one it was given.
morse::PassTiming AutoSpeed(core::App& app, const std::string& text, const morse::PassTiming& timing) {
  ui::DrawDialog(app.screen, {7, 15, 16, 65}, " AUTO SPEED ");
  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  core::PrintAt(app, 9, 19, "Please stand by . . .");

  const double units = morse::TextDuration(app, text);
  const double dit = timing.dit.Count();
  const double wpm = app.settings.wpm;
  const double estimate = dit * units / kAutoSpeedTicksPerSecond;
  const double words = static_cast<double>(text.size()) / 6.0;
  const double required = wpm > 0 ? words / wpm * 60.0 : 0.0;
  // An empty text or a zero dit has no estimate to scale by; keep the dit.
  const double adjusted = estimate > 0 ? required * dit / estimate : dit;

  app.screen.SetColour(ui::kDialogFore, ui::kDialogBack);
  core::PrintAt(app, 9, 19, "This test estimated time: " + core::FormatNumber("####.#", estimate));
  core::PrintAt(app, 10, 19,
                core::FormatNumber("###.#", words) + " at" + core::PlainNumber(wpm) +
                    "wpm require : " + core::FormatNumber("####.#", required));
  core::PrintAt(app, 12, 19, "Due to the random length of Morse symbols,");
  core::PrintAt(app, 13, 19, "do you want Auto Speed to adjust this test");
  core::PrintAt(app, 14, 19, "to" + core::PlainNumber(wpm) + "w.p.m?  <Y>es_<N>o?");

  const bool adjust = app.keyboard.WaitKey().Upper().Is('Y');
  core::SetNormalColours(app);
  // The dit is kept in single precision, as the settings' dit is.
  return adjust ? morse::TimingOfDit(platform::Ticks(static_cast<float>(adjusted))) : timing;
}

// Waits for Enter with the word shown; false when Escape may and did leave.
bool ConfirmStep(core::App& app, std::string_view words) {
  app.screen.SetColour(platform::Blinking(platform::Colour::kLightGrey), app.colours.screenBack);
  core::PrintAt(app, 21, 49, words);
  for (;;) {
    const platform::Key key = app.keyboard.WaitKey();
    if (key == platform::keys::kEnter) return true;
    if (key == platform::keys::kEsc && !app.systemSecured) return false;
  }
}

bool ConfirmStart(core::App& app) {
  const bool confirmed = ConfirmStep(app, "Twice") && ConfirmStep(app, "Once more . . .");
  core::SetNormalColours(app);
  return confirmed;
}

void OpenTypingArea(core::App& app, TestPassState& state) {
  core::SetNormalColours(app);
  app.screen.SetPrintArea(6, 22);
  core::ClearRows(app, 6, 22);
  app.screen.Locate(6, 1);
  app.screen.ShowCursor(true);
  state.startSeconds = app.clock.MonotonicSeconds();
}

// Echoes a typed key in the typing area and keeps it in the copy; Enter
// starts a new line there. Extended keys carry a NUL and are not copy.
void TakeTypedKey(core::App& app, platform::Key typed, std::string& answer) {
  if (typed.IsExtended()) return;
  const platform::Key key = typed.Upper();
  if (key == platform::keys::kEnter) {
    app.screen.NewLine();
  } else {
    app.screen.Print(key.Text());
  }
  answer.push_back(key.Char());
}

void FinishTyping(core::App& app, std::string& answer) {
  const int row = app.screen.CursorRow();
  const int col = app.screen.CursorCol();
  app.screen.SetPrintArea(5, 23);
  core::ClearRows(app, 5, 5);
  app.screen.SetColour(app.colours.emphasisFore, platform::Colour::kLightGrey);
  core::PrintAt(app, 5, 10, " Finish your typing, then <ENTER>: you may edit later . . . ");
  core::SetNormalColours(app);
  app.screen.Locate(row, col);
  while (answer.empty() || answer.back() != kCr) TakeTypedKey(app, app.keyboard.WaitKey(), answer);
  answer.pop_back();
  core::ClearRows(app, 5, 5);
}

// The record as the results show it: read back from the completed file when
// the editor saved one, otherwise made from what is in memory.
exams::ResultRecord ResultsRecord(core::App& app, const std::optional<std::string>& file, TestPaper& paper,
                                  float elapsed, std::string& answer) {
  exams::ResultRecord record;
  record.candidate = paper.candidate;
  record.examiner = app.examinerName;
  record.answer = answer;
  if (file) {
    if (auto completed = exams::CompleteResultFile(app, *file, paper.text, elapsed)) {
      record = std::move(*completed);
    }
    paper.candidate = record.candidate;
    app.candidateName = record.candidate;
    answer = record.answer;
    if (record.examiner.empty()) record.examiner = app.examinerName;
  }
  if (record.date.empty()) record.date = app.clock.DateText();
  if (record.time.empty()) record.time = app.clock.TimeText();
  record.candidate = paper.candidate;
  record.answer = answer;
  record.wpm = app.settings.wpm;
  record.seconds = elapsed;
  record.testText = paper.text;
  return record;
}

// The position of the first character a rule removes, or npos when none
// applies at i.
std::size_t RemovalAt(const std::string& text, std::size_t i) {
  const char c = text[i];
  const bool hasNext = i + 1 < text.size();
  const char next = hasNext ? text[i + 1] : '\0';
  if (c == kBackspace) return i == 0 ? i : i - 1;
  if (c == kCr && next == ' ') return i + 1;
  if (c == ' ' && hasNext && (next == kCr || next == ' ')) return i;
  return std::string::npos;
}

}  // namespace

bool BeginTestPass(core::App& app, const std::string& text, morse::SendMode mode, TestPassState& state,
                   morse::PassTiming& timing) {
  ShowTypingInstructions(app);
  timing = AutoSpeed(app, text, timing);

  core::ClearRows(app, 6, 22);
  int row = 6;
  if (mode == morse::SendMode::kLongTest) {
    core::ShowHelpSection(app, core::HelpSection::kLongTestNotice, row);
  } else {
    core::ShowHelpSection(app, core::HelpSection::kTestNotice, row);
  }
  if (!ConfirmStart(app)) return false;
  OpenTypingArea(app, state);
  return true;
}

void EndTestPass(core::App& app, TestPaper& paper, TestPassState& state, std::string& answer) {
  // The monotonic clock keeps the time right across midnight.
  const auto elapsed = static_cast<float>(app.clock.MonotonicSeconds() - state.startSeconds);
  FinishTyping(app, answer);

  CleanTypedCopy(answer);
  app.screen.SetPrintArea(3, 25);
  core::ShowPrompt(app, core::Prompt::kEditorKeys);
  const std::optional<std::string> saved = ui::EditText(
      app, kAnswerArea, answer, {ui::EditKind::kTestAnswer, {}}, AnswerEditorHooks(app, paper.candidate));
  paper.resultFileName = saved.value_or("");

  exams::ResultRecord record = ResultsRecord(app, saved, paper, elapsed, answer);
  // Compared before the results screen pads the answer to the test's length.
  const std::vector<morse::CharacterOutcome> outcomes =
      exams::ComputeScores(record.testText, record.answer).outcomes;
  exams::ShowResults(app, saved, record);
  app.screen.SetPrintArea(3, 25);
  morse::RecordOutcomes(app, morse::session_mode::kTest, outcomes, record.candidate);
}

morse::PassReport RunTestPass(core::App& app, TestPaper& paper, morse::SendMode mode) {
  TestPassState state;
  morse::PassOptions options = morse::PassOptionsFor(app, mode);
  options.test = {
      [&](morse::PassTiming& timing) { return BeginTestPass(app, paper.text, mode, state, timing); },
      [&](std::string& answer) { EndTestPass(app, paper, state, answer); },
  };
  return morse::SendMorse(app, paper.text, options);
}

ui::EditorHooks AnswerEditorHooks(core::App& app, const std::string& candidate) {
  ui::EditorHooks hooks;
  hooks.unlock = [&app](const std::string& password) { return examiner::UnlockCheck(app, password); };
  hooks.saveAnswer = [&app, candidate](const std::string& fileName, const std::string& answer) {
    exams::ResultRecord record;
    record.candidate = candidate;
    record.date = app.clock.DateText();
    record.time = app.clock.TimeText();
    record.wpm = app.settings.wpm;
    record.answer = answer;
    return exams::SaveResultFile(app, fileName, record);
  };
  return hooks;
}

void CleanTypedCopy(std::string& text) {
  // Positions before the last removal minus two were already scanned
  // without a match, and a removal only changes its neighbours, so the scan
  // resumes there instead of at the first character.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = RemovalAt(text, i);
    if (at == std::string::npos) {
      ++i;
      continue;
    }
    const bool backspace = text[i] == kBackspace;
    text.erase(at, (backspace && i > 0) ? 2 : 1);
    i = at >= 2 ? at - 2 : 0;
  }
}

}  // namespace exams
