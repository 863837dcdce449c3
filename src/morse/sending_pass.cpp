#include "morse/sending_pass.h"

#include <string>

#include "morse/copy_check.h"
#include "morse/sender.h"
#include "morse/test_pass.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
#include "shell/prompt.h"
#include "shell/screen_layout.h"
#include "shell/text.h"

namespace morse {

namespace {

constexpr int kCopyTopRow = 9;
constexpr int kCopyBottomRow = 20;
constexpr int kCopyStartCol = 10;

bool IsTestMode(int mode) { return mode == 1 || mode == 4; }

// Where the next copied character goes (modes 2 and 18).
struct CopyPosition {
  int row = kCopyTopRow;
  int col = kCopyStartCol;
};

void NextCopyLine(shell::App& app, CopyPosition& pos) {
  pos.col = kCopyStartCol;
  ++pos.row;
  // A long text must not run over the message rows and off the screen.
  if (pos.row > kCopyBottomRow) {
    shell::ClearRows(app, kCopyTopRow, kCopyBottomRow);
    pos.row = kCopyTopRow;
  }
}

void ShowCopied(shell::App& app, CopyPosition& pos, const std::string& shown) {
  shell::PrintAt(app, pos.row, pos.col, shown);
}

bool VideoIsOn(const shell::App& app) {
  const std::string& video = app.settings.video;
  return video == "ON" || video == "ON ";
}

void DiscardWaitingKeys(shell::App& app) {
  while (!app.keyboard.Inkey().empty()) {
  }
}

// A "[" answer: the rest of the prosign typed as a line.
std::string ReadBracketedProsign(shell::App& app) {
  shell::PrintAt(app, 15, 10, "Type letters, then <ENTER>: Closing bracket optional.");
  app.screen.Print("[");
  std::string key = "[" + shell::Upper(platform::LineInput(app.screen, app.keyboard));
  if (key.back() != ']') key += ']';
  shell::ClearRows(app, 15, 15);
  return key;
}

void AcceptRightAnswer(shell::App& app, char sent, const std::string& answer, CopyPosition& pos) {
  const std::string typedForm = DisplayForm(answer);
  app.correctCount += 1;
  ShowCopied(app, pos, DisplayForm(std::string(1, sent)));
  pos.col += static_cast<int>(typedForm.size());
  if (sent == ' ') {
    app.screen.ShowCursor(false);
    shell::PrintAt(app, 21, 10, std::string(32, ' '));
  }
  const bool breakable = typedForm == " " || typedForm.back() == ']';
  if ((pos.col >= 65 && pos.col <= 74 && breakable) || pos.col >= 75) NextCopyLine(app, pos);
}

enum class Answer { kNext, kRepeat, kEndPass };

// Mode 2: waits for the student's answer to the character just sent.
Answer JudgeAnswer(shell::App& app, char sent, const PassTiming& timing, CopyPosition& pos) {
  std::string key = shell::Upper(app.keyboard.WaitKey());
  if (key == "[") key = ReadBracketedProsign(app);
  const std::string answer = NormaliseCopy(app, key);
  if (answer == std::string(1, sent)) {
    AcceptRightAnswer(app, sent, answer, pos);
    return Answer::kNext;
  }
  if (answer == platform::keys::kBackspace) {
    app.repeatCount += 1;
    shell::ClearRows(app, 21, 21);
    return Answer::kRepeat;
  }
  if (answer == platform::keys::kEsc) {
    ShowScore(app, app.correctCount, app.wrongCount, app.repeatCount);
    return Answer::kEndPass;
  }
  shell::ClearRows(app, 21, 21);
  app.sound.Tone(200, 4 * timing.dah);
  app.wrongCount += 1;
  return Answer::kRepeat;
}

// Mode 18: the character as it sounded, in display form.
void ShowListenedCharacter(shell::App& app, char sent, CopyPosition& pos) {
  const std::string shown = DisplayForm(std::string(1, sent));
  ShowCopied(app, pos, shown);
  pos.col += static_cast<int>(shown.size());
  if (pos.col >= 75) NextCopyLine(app, pos);
}

// One character of the main loop; kEndPass when the pass ends early.
Answer HandleCharacter(shell::App& app, char c, int mode, const PassTiming& timing, CopyPosition& pos) {
  for (;;) {
    SendCharacter(app, c, timing, mode);
    if (IsTestMode(mode)) return Answer::kNext;
    if ((mode == 2 || mode == 18) && HeldEscapeAbort(app)) return Answer::kEndPass;
    if (mode == 18) {
      ShowListenedCharacter(app, c, pos);
      return Answer::kNext;
    }
    if (mode != 2) return Answer::kNext;
    const Answer answer = JudgeAnswer(app, c, timing, pos);
    if (answer != Answer::kRepeat) return answer;
  }
}

// The start of a pass; false when a test was left before sending.
bool StartPass(shell::App& app, const std::string& text, int mode, PassTiming& timing, TestPassState& state) {
  if (VideoIsOn(app)) app.codeDisplay = 1;
  timing.dit = app.ditTicks;
  timing.dah = 3.0 * timing.dit;
  app.screen.ShowCursor(false);
  if (mode == 1 || mode == 2 || mode == 6) shell::ShowPrompt(app, "QK");
  app.correctCount = 0;
  app.wrongCount = 0;
  app.repeatCount = 0;
  if (mode == 18) shell::ShowPrompt(app, app.listenFlag == 24 ? "Abort" : "QK");
  if (IsTestMode(mode) && !BeginTestPass(app, text, mode, state, timing)) return false;
  DiscardWaitingKeys(app);
  return true;
}

}  // namespace

void SendMorse(shell::App& app, const std::string& text, int& mode) {
  PassTiming timing;
  TestPassState state;
  if (!StartPass(app, text, mode, timing, state)) return;
  CopyPosition pos;
  for (const char raw : text) {
    const char c = shell::Upper(raw);
    if (HandleCharacter(app, c, mode, timing, pos) == Answer::kEndPass) return;
  }
  if (IsTestMode(mode)) {
    EndTestPass(app, text, mode, state);
  } else if (mode == 2 || mode == 6) {
    ShowScore(app, app.correctCount, app.wrongCount, app.repeatCount);
  }
}

}  // namespace morse
