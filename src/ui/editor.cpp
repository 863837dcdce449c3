// The full-screen editor for test answers and practice texts.
//
// The text is one stream of characters wrapped at the window width: a CR is
// one cell like any other, so an answer keeps the character positions of the
// test it is compared with.

#include "ui/editor.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_trap.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "ui/entry_field.h"
#include "ui/screen_save.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr char kMarker = static_cast<char>(174);       // the end of the text while editing
constexpr char kPilcrow = static_cast<char>(20);       // how a CR is shown
constexpr char kSquareBlock = static_cast<char>(254);  // a character the code page lacks
constexpr std::string_view kBlanks36 = "                                    ";
constexpr int kPasswordLength = 8;
constexpr int kNameLength = 8;

class Editor {
 public:
  Editor(core::App& app, const EditArea& area, std::string& text)
      : app_(app), top_(area.top), bottom_(area.bottom), left_(area.left), right_(area.right), text_(text) {}

  // False when the window has no room for text (a caller's mistake).
  bool Usable() const { return Width() > 0 && Height() > 0; }

  void Start() {
    row_ = top_;
    col_ = left_;
    firstRow_ = 0;
    Draw();
  }

  // Runs keys until Esc.
  void EditUntilEsc() {
    for (;;) {
      KeepCursorInBounds();
      app_.screen.Locate(row_, col_);
      app_.screen.ShowCursor(true);
      const platform::Key key = app_.keyboard.WaitKey();
      if (key == platform::keys::kEsc) return;
      HandleKey(key);
    }
  }

  void Draw();
  void RemoveMarker() {
    if (!text_.empty() && text_.back() == kMarker) text_.pop_back();
  }

 private:
  int Width() const { return right_ - left_; }
  int Height() const { return bottom_ - top_ + 1; }
  long Length() const { return static_cast<long>(text_.size()); }
  long Lines() const { return (Length() + Width() - 1) / Width(); }
  long MaxFirstRow() const { return std::max(0L, Lines() - Height()); }
  // The position (from 1) under the cursor.
  long Pos() const { return (row_ - top_ + firstRow_) * Width() + (col_ - left_) + 1; }

  void EnsureMarker() {
    if (text_.empty() || text_.back() != kMarker) text_ += kMarker;
  }
  void ClampView() { firstRow_ = std::clamp(firstRow_, 0L, MaxFirstRow()); }

  // Puts the cursor on position pos, scrolling the view as little as needed.
  void PlaceAt(long pos) {
    const long k = (pos - 1) / Width();
    if (k < firstRow_) firstRow_ = k;
    if (k > firstRow_ + Height() - 1) firstRow_ = k - Height() + 1;
    row_ = top_ + static_cast<int>(k - firstRow_);
    col_ = left_ + static_cast<int>((pos - 1) % Width());
  }

  void KeepCursorInBounds() {
    if (col_ < left_) {
      col_ = right_ - 1;
      --row_;
    }
    col_ = std::min(col_, right_ - 1);
    row_ = std::clamp(row_, top_, bottom_);
    if (Pos() > Length()) PlaceAt(Length());
  }

  void DrawRow(int r, long k);
  void HandleKey(platform::Key key);
  void Up();
  void Down();
  void Insert(char ch);
  void DeleteAtCursor();
  void DeleteBeforeCursor();
  void ToRowEnd();

  void PutCell(int row, int col, char ch, platform::Colour fore) {
    app_.screen.SetCell(
        row, col,
        platform::Cell{static_cast<std::uint8_t>(ch), platform::MakeAttr(fore, app_.colours.promptBack)});
  }

  core::App& app_;
  const int top_, bottom_, left_, right_;
  std::string& text_;
  long firstRow_ = 0;
  int row_ = 0;
  int col_ = 0;
};

void Editor::Draw() {
  app_.screen.SetColour(platform::Colour::kLightGrey, app_.colours.screenBack);
  app_.screen.SetPrintArea(top_, bottom_);
  app_.screen.Cls();
  EnsureMarker();
  ClampView();
  for (int r = top_; r <= bottom_; ++r) {
    const long k = r - top_ + firstRow_;
    DrawRow(r, k);
    if ((k + 1) * Width() >= Length()) break;  // the text ends on this row
  }
  app_.screen.SetColour(platform::Colour::kLightGrey, app_.colours.screenBack);
}

void Editor::DrawRow(int r, long k) {
  const long n = k + 1;
  app_.screen.SetColour(platform::Colour::kLightGrey, app_.colours.screenBack);
  app_.screen.Locate(r, 2);
  app_.screen.Print(n % 5 == 0 ? core::FormatNumber("##", static_cast<double>(n)) : "      ");
  if (r == top_) {
    app_.screen.Locate(r, 2);
    app_.screen.Print("Line #");
  }
  const platform::Colour emphasis = app_.colours.emphasisFore;
  const long start = k * Width();
  const long end = std::min(start + Width(), Length());
  for (long i = start; i < end; ++i) {
    const int col = left_ + static_cast<int>(i - start);
    const char ch = text_[static_cast<std::size_t>(i)];
    if (ch == '\r') {
      PutCell(r, col, kPilcrow, emphasis);
    } else if (ch == kMarker && i == Length() - 1) {
      PutCell(r, col, kMarker, emphasis);
      for (int c = col + 1; c < right_; ++c) PutCell(r, c, ' ', emphasis);
    } else {
      PutCell(r, col, ch, platform::Colour::kBlack);
    }
  }
}

void Editor::Up() {
  if (row_ > top_) {
    --row_;
  } else if (firstRow_ > 0) {
    --firstRow_;
    Draw();
  }
}

void Editor::Down() {
  if (row_ < bottom_) {
    ++row_;
  } else if (firstRow_ < Lines() - Height()) {
    ++firstRow_;
    Draw();
  }
}

void Editor::ToRowEnd() {
  const long rowStart = Pos() - (col_ - left_);
  if (rowStart + Width() - 1 >= Length()) {
    PlaceAt(Length());
  } else {
    col_ = right_ - 1;
  }
  Draw();
}

void Editor::Insert(char ch) {
  const long pos = Pos();
  const char upper = core::Upper(ch);
  text_.insert(static_cast<std::size_t>(pos - 1), 1, upper);
  PlaceAt(pos + 1);
  Draw();
}

void Editor::DeleteAtCursor() {
  long pos = Pos();
  if (pos < Length()) {
    text_.erase(static_cast<std::size_t>(pos - 1), 1);
    if (pos == Length() && pos > 1) --pos;
  } else if (pos > 1) {
    --pos;
  }
  ClampView();
  PlaceAt(pos);
  Draw();
}

void Editor::DeleteBeforeCursor() {
  long pos = Pos();
  if (pos > 1) {
    text_.erase(static_cast<std::size_t>(pos - 2), 1);
    --pos;
  }
  ClampView();
  PlaceAt(pos);
  Draw();
}

void Editor::HandleKey(platform::Key key) {
  namespace keys = platform::keys;
  if (key.IsExtended()) {
    if (key == keys::kUp) {
      Up();
    } else if (key == keys::kDown) {
      Down();
    } else if (key == keys::kPageUp) {
      firstRow_ = std::max(0L, firstRow_ - Height());
      Draw();
    } else if (key == keys::kPageDown) {
      firstRow_ = std::min(firstRow_ + Height(), Lines() - Height());
      Draw();
    } else if (key == keys::kLeft) {
      if (col_ > left_) {
        --col_;
      } else if (Pos() > 1) {
        col_ = right_ - 1;
        Up();
      }
    } else if (key == keys::kRight) {
      if (Pos() >= Length()) return;
      if (col_ < right_ - 1) {
        ++col_;
      } else {
        col_ = left_;
        Down();
      }
    } else if (key == keys::kHome) {
      col_ = left_;
    } else if (key == keys::kEnd) {
      ToRowEnd();
    } else if (key == keys::kDel) {
      DeleteAtCursor();
    }
    return;
  }
  if (key == keys::kBackspace) {
    DeleteBeforeCursor();
  } else {
    Insert(key.Char());
  }
}

// ---- finishing and saving -----------------------------------------------

void DialogColours(core::App& app) {
  app.screen.SetColour(platform::Colour::kYellow, platform::Colour::kLightCyan);
}

void OpenFinishWindow(core::App& app, std::string_view title) {
  ui::DrawDialog(app.screen, {10, 9, 16, 70}, title);
}

// True when the user confirms with Esc.
bool ConfirmFinish(core::App& app) {
  OpenFinishWindow(app, " Finished Editing? ");
  core::PrintAt(app, 12, 15, "Press <ESC> again if you have really finished");
  app.screen.ShowCursor(false);
  core::PrintAt(app, 14, 15, "<ANY_OTHER_KEY> to continue editing . . .");
  return app.keyboard.WaitKey() == platform::keys::kEsc;
}

// A secured system is only left with the password that secured it; giving
// it opens the system.
void Unlock(core::App& app, const EditorHooks& hooks) {
  OpenFinishWindow(app, " Examiner ");
  for (;;) {
    core::PrintAt(app, 12, 15, "Your Password: ");
    const std::optional<std::string> password = ReadPassword(app.screen, app.keyboard, app.colours.screenBack,
                                                             {}, EntryMode::kMasked, kPasswordLength);
    const bool opened = password && hooks.unlock(*password);
    DialogColours(app);
    app.screen.Locate(14, 15);
    if (opened) break;
    app.screen.Print("Invalid password - try again        ");
  }
  core::PrintAt(app, 12, 11, std::string("Unprotected: Thankyou") + std::string(kBlanks36));
}

// The file's name when it was written.
std::optional<std::string> WritePracticeFile(core::App& app, const std::string& name,
                                             const std::string& text) {
  const std::string bytes = text + "\r\n";
  if (!core::TrappedSave(app, [&] { return app.files.WriteFile(name, bytes); })) return std::nullopt;
  return name;
}

// The name typed (for an existing file, the key pressed); nothing on Esc.
std::optional<std::string> AskSaveName(core::App& app, const EditTarget& target) {
  DialogColours(app);
  if (target.kind == EditKind::kExistingFile) {
    core::PrintAt(app, 14, 11, "Save test as: " + target.fileName + ": <ENTER>, or <ESC> = no save.");
    const platform::Key key = app.keyboard.WaitKey();
    if (key == platform::keys::kEsc) return std::nullopt;
    return key.Text();
  }
  core::PrintAt(app, 14, 11,
                target.kind == EditKind::kNewPracticeFile
                    ? "Save file as:        .MOR? <ESC> = no save.        "
                    : "Save test as:        .MRR? <ESC> = no save.        ");
  return ReadPassword(app.screen, app.keyboard, app.colours.screenBack, {14, 24}, EntryMode::kMixed,
                      kNameLength);
}

// A yes-or-no question in the finish window's colours, whose cells come back
// afterwards: true only for Y.
bool AskYesNo(core::App& app, int row, int left, std::string_view question) {
  const int right = left + static_cast<int>(question.size()) - 1;
  std::vector<int> under;
  SaveScreenRect(app.screen, left, right, row, row, under);
  app.screen.SetColour(kDialogFore, kDialogBack);
  core::PrintAt(app, row, left, question);
  const bool yes = core::WaitUpperKey(app).Is('Y');
  RestoreScreenRect(app.screen, left, right, row, row, under);
  return yes;
}

// The finish window's questions go on its one inner row that nothing else
// uses, so its frame stays whole.
bool AskInFinishWindow(core::App& app, std::string_view question) {
  constexpr int kFreeRow = 15;
  constexpr int kLeft = 11;
  return AskYesNo(app, kFreeRow, kLeft, question);
}

// A new file must not silently take the place of one already there: true
// when the name is free or the user answers Y to replacing it.
bool MayReplace(core::App& app, const std::string& name) {
  return !app.files.Exists(name) || AskInFinishWindow(app, " " + name + " exists: replace it? <Y>_<N>");
}

// Asked when the user would leave after a save failed: only Y lets the text go.
bool AgreeToLoseText(core::App& app, EditKind kind = EditKind::kTestAnswer) {
  return AskInFinishWindow(app, kind == EditKind::kTestAnswer
                                    ? " The answer will be lost. Leave anyway? <Y>_<N>"
                                    : " The text will be lost. Leave anyway? <Y>_<N>");
}

// Before a text with characters the code page lacks is saved: true when the
// user agrees to their becoming the square block. The question is wider than
// the finish window, so it goes on the message row.
bool AgreeToChangedCharacters(core::App& app, std::size_t count) {
  constexpr int kMessageRow = 25;
  constexpr int kMessageCol = 10;
  return AskYesNo(
      app, kMessageRow, kMessageCol,
      " " + std::to_string(count) + " characters have no code page 437 form: save anyway? <Y>_<N>");
}

// The question after a save that failed: a file that could not be written
// back is offered a new name of its own.
EditTarget AfterFailedSave(const EditTarget& target) {
  if (target.kind == EditKind::kExistingFile) return {EditKind::kNewPracticeFile, {}};
  return target;
}

// One save under the answer to the save question: the file written, or
// nothing when the name was refused, replacing was declined or the write
// failed (writeFailed tells the last apart).
std::optional<std::string> SaveUnder(core::App& app, const EditTarget& asked, const std::string& answer,
                                     const std::string& text, const EditorHooks& hooks, bool& writeFailed) {
  std::optional<std::string> saved;
  if (asked.kind == EditKind::kExistingFile) {
    saved = WritePracticeFile(app, asked.fileName, text);
  } else {
    const core::CheckedName checked = core::ValidateFileName(app, answer);
    if (checked.refused) return std::nullopt;
    if (asked.kind == EditKind::kNewPracticeFile) {
      const std::string name = checked.name + ".MOR";
      if (!MayReplace(app, name)) return std::nullopt;
      saved = WritePracticeFile(app, name, text);
    } else {
      saved = hooks.saveAnswer(checked.name + ".MRR", text);
    }
  }
  writeFailed = !saved;
  return saved;
}

// How the save step ended.
struct SaveOutcome {
  std::optional<std::string> saved;  // the file written
  bool backToEditing = false;        // the user would rather change the text first
};

// How many of the characters the code page lacks are still in the text: the
// blocks it holds now, less those the file held as blocks of its own.
std::size_t StillWithoutCp437Form(const std::string& text, std::size_t withoutForm,
                                  std::size_t blocksOfTheFile) {
  const auto blocks = static_cast<std::size_t>(std::count(text.begin(), text.end(), kSquareBlock));
  return blocks > blocksOfTheFile ? std::min(blocks - blocksOfTheFile, withoutForm) : 0;
}

// The save questions. Once a save has failed, the text is not given up
// without the user's word.
SaveOutcome SaveStep(core::App& app, const std::string& text, const EditTarget& target, std::size_t changed,
                     const EditorHooks& hooks) {
  EditTarget asked = target;
  bool failed = false;
  const auto leave = [&] { return !failed || AgreeToLoseText(app, target.kind); };
  for (;;) {
    std::optional<std::string> answer = AskSaveName(app, asked);
    if (!answer) {
      if (leave()) return {};
      continue;
    }
    if (answer->empty() || *answer == " ") {
      DialogColours(app);
      core::PrintAt(app, 14, 11, "<ESC> to continue without saving . . .               ");
      if (app.keyboard.WaitKey() == platform::keys::kEsc && leave()) return {};
      DialogColours(app);
      core::PrintAt(app, 12, 11, std::string("Done: Thankyou") + std::string(kBlanks36));
      continue;
    }
    if (changed > 0) {
      if (!AgreeToChangedCharacters(app, changed)) return {std::nullopt, true};
      changed = 0;  // asked once
    }
    bool writeFailed = false;
    std::optional<std::string> saved = SaveUnder(app, asked, *answer, text, hooks, writeFailed);
    if (saved) return {saved, false};
    if (writeFailed) {
      failed = true;
      asked = AfterFailedSave(asked);
    }
  }
}

}  // namespace

std::optional<std::string> EditText(core::App& app, const EditArea& area, std::string& text,
                                    const EditTarget& target, const EditorHooks& hooks) {
  Editor editor(app, area, text);
  if (!editor.Usable()) return std::nullopt;
  const auto blocks = static_cast<std::size_t>(std::count(text.begin(), text.end(), kSquareBlock));
  const std::size_t blocksOfTheFile = blocks - std::min(blocks, target.withoutCp437Form);
  editor.Start();
  std::optional<std::string> saved;
  for (;;) {
    editor.EditUntilEsc();
    const bool finished = ConfirmFinish(app);
    editor.RemoveMarker();
    if (!finished) {
      editor.Draw();
      continue;
    }
    if (app.systemSecured) {
      Unlock(app, hooks);
    } else {
      DialogColours(app);
      core::PrintAt(app, 12, 11, std::string("Done: Thankyou") + std::string(kBlanks36));
    }
    const std::size_t changed = StillWithoutCp437Form(text, target.withoutCp437Form, blocksOfTheFile);
    const SaveOutcome outcome = SaveStep(app, text, target, changed, hooks);
    if (!outcome.backToEditing) {
      saved = outcome.saved;
      break;
    }
    editor.Draw();
  }
  app.screen.ShowCursor(false);
  app.screen.SetColour(platform::Colour::kLightGrey, app.colours.screenBack);
  app.screen.SetPrintArea(3, 25);
  return saved;
}

}  // namespace ui
