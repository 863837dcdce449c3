#include "morse/sending_pass.h"

#include <deque>
#include <string>

#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "morse/copy_check.h"
#include "morse/sender.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"

namespace morse {

namespace {

constexpr int kCopyTopRow = 9;
constexpr int kCopyBottomRow = 20;
constexpr int kCopyStartCol = 10;

bool IsTestMode(SendMode mode) { return mode == SendMode::kTest || mode == SendMode::kLongTest; }

// Every mode but the checked one sends the text straight through, so what
// follows a character is known before it sounds.
bool SendsStraightThrough(SendMode mode) { return mode != SendMode::kChecked; }

// The text's characters queued ahead of the one being shown.
class SendQueue {
 public:
  SendQueue(core::App& app, const std::string& text, SendMode mode, const PassTiming& timing)
      : app_(app), text_(text), mode_(mode), timing_(timing) {}

  // The next character, queued (with more behind it when the mode allows).
  QueuedCharacter Next() {
    if (queued_.empty()) QueueOne();
    QueuedCharacter current = std::move(queued_.front());
    queued_.pop_front();
    if (SendsStraightThrough(mode_)) {
      while (next_ < text_.size() && (queued_.empty() || queued_.back().end < current.end + kQueueAhead)) {
        QueueOne();
      }
    }
    return current;
  }
  // For a repeat: the same character again (nothing is queued behind it).
  QueuedCharacter Again(char c) { return QueueCharacter(app_, c, timing_, mode_); }
  const PassTiming& Timing() const { return timing_; }

 private:
  void QueueOne() { queued_.push_back(QueueCharacter(app_, core::Upper(text_[next_++]), timing_, mode_)); }

  core::App& app_;
  const std::string& text_;
  SendMode mode_;
  const PassTiming& timing_;
  std::size_t next_ = 0;
  std::deque<QueuedCharacter> queued_;
};

// Where the next copied character goes (checked and listening passes).
struct CopyPosition {
  int row = kCopyTopRow;
  int col = kCopyStartCol;
};

void NextCopyLine(core::App& app, CopyPosition& pos) {
  pos.col = kCopyStartCol;
  ++pos.row;
  // A long text must not run over the message rows and off the screen.
  if (pos.row > kCopyBottomRow) {
    core::ClearRows(app, kCopyTopRow, kCopyBottomRow);
    pos.row = kCopyTopRow;
  }
}

void ShowCopied(core::App& app, CopyPosition& pos, const std::string& shown) {
  core::PrintAt(app, pos.row, pos.col, shown);
}

void DiscardWaitingKeys(core::App& app) {
  while (app.keyboard.Inkey()) {
  }
}

// A "[" answer: the rest of the prosign typed as a line.
std::string ReadBracketedProsign(core::App& app) {
  core::PrintAt(app, 15, 10, "Type letters, then <ENTER>: Closing bracket optional.");
  app.screen.Print("[");
  std::string key = "[" + core::Upper(platform::LineInput(app.screen, app.keyboard));
  if (key.back() != ']') key += ']';
  core::ClearRows(app, 15, 15);
  return key;
}

void AcceptRightAnswer(core::App& app, char sent, const std::string& answer, CopyPosition& pos) {
  const std::string typedForm = DisplayForm(answer);
  ShowCopied(app, pos, DisplayForm(std::string(1, sent)));
  pos.col += static_cast<int>(typedForm.size());
  if (sent == ' ') {
    app.screen.ShowCursor(false);
    core::PrintAt(app, 21, 10, std::string(32, ' '));
  }
  const bool breakable = typedForm == " " || typedForm.back() == ']';
  if ((pos.col >= 65 && pos.col <= 74 && breakable) || pos.col >= 75) NextCopyLine(app, pos);
}

enum class Answer { kNext, kRepeat, kEndPass };

// The character being sent, what has become of it so far and when the last
// element of its latest sounding ended.
struct Sending {
  CharacterOutcome outcome;
  double lastElementEnd = 0;  // monotonic clock
};

// How long before the character's end its last element ended: its trailing
// silences (a word space has no element and ends with its silence).
double TrailingSilenceSeconds(const QueuedCharacter& queued) {
  for (auto due = queued.steps.rbegin(); due != queued.steps.rend(); ++due) {
    if (due->step == QueuedCharacter::Step::kTone) return (queued.end - due->mark).Count();
  }
  return 0;
}

// The first answer is the one a character's outcome keeps.
void RecordFirstAnswer(Sending& sending, const std::string& symbols, bool right, double answeredAt) {
  CharacterOutcome& outcome = sending.outcome;
  if (outcome.responseSeconds) return;
  outcome.typed = symbols;
  outcome.firstTry = right && outcome.repeats == 0;
  // The audio clock stands still while the student thinks; the monotonic one
  // does not. Both run together while the trailing silence is heard.
  outcome.responseSeconds = answeredAt - sending.lastElementEnd;
}

// A checked pass waits for the student's answer to the character just sent.
Answer JudgeAnswer(core::App& app, Sending& sending, const PassTiming& timing, CopyPosition& pos,
                   ScoreCounts& counts) {
  const char sent = sending.outcome.symbol;
  const platform::Key key = app.keyboard.WaitKey().Upper();
  const double answeredAt = app.clock.MonotonicSeconds();
  const std::string typed = key.Is('[') ? ReadBracketedProsign(app) : key.Text();
  const Copy answer = NormaliseCopy(app, typed);
  if (answer.symbols == std::string(1, sent)) {
    RecordFirstAnswer(sending, answer.symbols, true, answeredAt);
    counts.correct += 1;
    AcceptRightAnswer(app, sent, answer.symbols, pos);
    return Answer::kNext;
  }
  if (answer.end == CopyEnd::kBackspace) {
    counts.repeats += 1;
    sending.outcome.repeats += 1;
    core::ClearRows(app, 21, 21);
    return Answer::kRepeat;
  }
  if (answer.end == CopyEnd::kEscape) {
    ShowScore(app, counts);
    return Answer::kEndPass;
  }
  RecordFirstAnswer(sending, answer.symbols, false, answeredAt);
  core::ClearRows(app, 21, 21);
  app.sound.Tone(200, 4 * timing.dah);
  counts.wrong += 1;
  sending.outcome.repeats += 1;
  return Answer::kRepeat;
}

// A listening pass shows the character as it sounded, in display form.
void ShowListenedCharacter(core::App& app, char sent, CopyPosition& pos) {
  const std::string shown = DisplayForm(std::string(1, sent));
  ShowCopied(app, pos, shown);
  pos.col += static_cast<int>(shown.size());
  if (pos.col >= 75) NextCopyLine(app, pos);
}

struct Pass {
  core::App& app;
  const PassOptions& options;
  SendQueue& queue;
  CopyPosition pos;
  PassReport report;
};

// One character of the main loop; kEndPass when the pass ends early.
Answer HandleCharacter(Pass& pass, Sending& sending) {
  core::App& app = pass.app;
  const SendMode mode = pass.options.mode;
  const char c = sending.outcome.symbol;
  for (QueuedCharacter queued = pass.queue.Next();; queued = pass.queue.Again(c)) {
    pass.report.copy += ShowCharacter(app, queued, mode, pass.options.codeBars);
    sending.lastElementEnd = app.clock.MonotonicSeconds() - TrailingSilenceSeconds(queued);
    core::ShowSoundNote(app);  // sound lost in the middle of a pass shows at once
    if (IsTestMode(mode)) return Answer::kNext;
    const bool listen = mode == SendMode::kListen;
    if ((mode == SendMode::kChecked || listen) && HeldEscapeAbort(app)) return Answer::kEndPass;
    if (listen) {
      ShowListenedCharacter(app, c, pass.pos);
      return Answer::kNext;
    }
    if (mode != SendMode::kChecked) return Answer::kNext;
    const Answer answer = JudgeAnswer(app, sending, pass.queue.Timing(), pass.pos, pass.report.counts);
    if (answer != Answer::kRepeat) return answer;
  }
}

// The start of a pass; false when a test was left before sending.
bool StartPass(core::App& app, const PassOptions& options, PassTiming& timing) {
  const SendMode mode = options.mode;
  core::CheckSound(app);
  app.screen.ShowCursor(false);
  if (mode == SendMode::kTest || mode == SendMode::kChecked || mode == SendMode::kGroupCheck) {
    core::ShowPrompt(app, core::Prompt::kQuickKeys);
  }
  if (mode == SendMode::kListen)
    core::ShowPrompt(app, options.listeningToFile ? core::Prompt::kAbortHint : core::Prompt::kQuickKeys);
  if (IsTestMode(mode) && options.test.begin && !options.test.begin(timing)) return false;
  DiscardWaitingKeys(app);
  return true;
}

}  // namespace

PassOptions PassOptionsFor(const core::App& app, SendMode mode) {
  PassOptions options;
  options.mode = mode;
  options.timing = TimingFor(app.settings);
  options.codeBars = app.settings.codeBars;
  return options;
}

std::vector<CharacterOutcome> JudgedOutcomes(const PassReport& report) {
  std::vector<CharacterOutcome> judged = report.outcomes;
  if (report.stoppedAnswered) judged.push_back(*report.stoppedAnswered);
  return judged;
}

PassReport SendMorse(core::App& app, const std::string& text, const PassOptions& options) {
  PassTiming timing = options.timing;
  if (!StartPass(app, options, timing)) {
    PassReport left;
    left.ended = PassResult::kStopped;
    return left;
  }
  SendQueue queue(app, text, options.mode, timing);
  Pass pass{app, options, queue, {}, {}};
  for (const char raw : text) {
    Sending sending;
    sending.outcome.symbol = core::Upper(raw);
    if (HandleCharacter(pass, sending) == Answer::kEndPass) {
      // What was queued behind the last character must not go on sounding.
      app.sound.Stop();
      pass.report.ended = PassResult::kStopped;
      if (sending.outcome.responseSeconds) pass.report.stoppedAnswered = std::move(sending.outcome);
      return pass.report;
    }
    pass.report.outcomes.push_back(std::move(sending.outcome));
  }
  if (IsTestMode(options.mode)) {
    if (options.test.end) options.test.end(pass.report.copy);
  } else if (options.mode == SendMode::kChecked || options.mode == SendMode::kGroupCheck) {
    ShowScore(app, pass.report.counts);
  }
  return pass.report;
}

}  // namespace morse
