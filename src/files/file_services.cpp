// The practice-file services of the Files menu: typing a new file, viewing
// and editing one, printing and deleting one.

#include "files/file_services.h"

#include <optional>
#include <string>
#include <vector>

#include "core/error_trap.h"
#include "core/messages.h"
#include "core/printing.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "examiner/examiner.h"
#include "files/chooser.h"
#include "files/practice_file.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "ui/editor.h"
#include "ui/window.h"

namespace files {
namespace {

// The view's rows, above the caption on row 22.
constexpr int kViewTop = 9;
constexpr int kViewBottom = 21;
constexpr std::size_t kViewWidth = 75;

// The rows a line takes in the view: its first 75 characters, then the rest
// in pieces of 75 from column 5 of the following rows (a line of exactly 75
// leaves an empty second row).
std::vector<std::string_view> ViewRows(std::string_view line) {
  std::vector<std::string_view> rows{line.substr(0, kViewWidth)};
  if (line.size() < kViewWidth) return rows;
  std::size_t pos = kViewWidth;
  do {
    rows.push_back(line.substr(pos, kViewWidth));
    pos += kViewWidth;
  } while (pos < line.size());
  return rows;
}

// The "More" message, read here so that Esc can end a long view early.
bool MoreOrStop(core::App& app) {
  core::ClearRows(app, 23, 24);
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  core::ClearRows(app, 25, 25);
  core::PrintAt(app, 25, 10, core::MessageText(core::Message::kMoreToCome));
  core::SetNormalColours(app);
  const bool more = app.keyboard.WaitKey() != platform::keys::kEsc;
  core::ClearRows(app, 25, 25);
  return more;
}

// Shows the lines from row 9, a screenful at a time.
void ViewLines(core::App& app, const platform::TextLines& lines) {
  int row = kViewTop;
  for (const std::string_view line : lines) {
    for (const std::string_view part : ViewRows(line)) {
      if (row > kViewBottom) {
        if (!MoreOrStop(app)) return;
        core::ClearRows(app, kViewTop, kViewBottom);
        row = kViewTop;
      }
      core::PrintAt(app, row++, 5, part);
    }
  }
}

std::string EditTextOf(const platform::TextLines& lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += '\r';
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// The printout's bytes, from the blank left over by the printer check to the
// form feed, a piece at a time: a long file's printout (five bytes for each
// empty line) is never held whole.
class Printout {
 public:
  Printout(const std::string& fileName, const platform::TextLines& lines)
      : fileName_(fileName), line_(lines.begin()), end_(lines.end()) {}

  bool Next(std::string& piece) {
    using namespace core::printer;
    constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;
    piece.clear();
    if (stage_ == Stage::kHeading) {
      piece = core::PrintoutHeading();
      piece += "      File:- ";
      piece += kBoldOn;
      piece += fileName_;
      piece += kBoldOff;
      piece += kCrLf;
      piece += kLf;
      piece += kCrLf;
      stage_ = Stage::kLines;
      return true;
    }
    if (stage_ == Stage::kLines) {
      while (line_ != end_ && piece.size() < kPieceBytes) {
        piece += "   ";
        piece += *line_++;
        piece += kCrLf;
      }
      if (line_ == end_) stage_ = Stage::kEnd;
      return true;
    }
    if (stage_ == Stage::kEnd) {
      piece += kFf;
      piece += kCrLf;
      stage_ = Stage::kDone;
      return true;
    }
    return false;
  }

 private:
  enum class Stage { kHeading, kLines, kEnd, kDone };
  const std::string& fileName_;
  platform::TextLines::Iterator line_;
  platform::TextLines::Iterator end_;
  Stage stage_ = Stage::kHeading;
};

// Practice texts save themselves; only a secured system needs the examiner.
ui::EditorHooks PracticeEditorHooks(core::App& app) {
  ui::EditorHooks hooks;
  hooks.unlock = [&app](const std::string& password) { return examiner::UnlockCheck(app, password); };
  return hooks;
}

void LeavePrintService(core::App& app) {
  app.screen.SetPrintArea(3, 25);
  core::SetNormalColours(app);
}

}  // namespace

void FileTypingService(core::App& app) {
  core::ClearRows(app, 3, 25);
  core::ShowBanner(app, "+++++ FILE TYPING SERVICE +++++", 4);
  core::ShowPrompt(app, core::Prompt::kEditorKeys);
  core::PrintAt(app, 6, 10, "Type in your text. Enter/line break will appear in red, as will");
  core::PrintAt(app, 7, 10, "end of file \xaf.  When complete, press <ESC> . . . ");
  std::string text;
  ui::EditText(app, {9, 20, 10, 70}, text, {ui::EditKind::kNewPracticeFile, {}}, PracticeEditorHooks(app));
}

void FileViewService(core::App& app, FileView view) {
  const bool edit = view == FileView::kEdit;
  for (;;) {
    core::ClearRows(app, 3, 23);
    core::ShowBanner(app, "+++++ FILE VIEW SERVICE +++++", 4);
    const std::optional<ChosenFile> chosen = ChooseFile(app, FileChoice::kPracticeFile);
    core::ClearRows(app, 7, 23);
    // A blank name leaves, where other refused names are asked for again.
    if (!chosen || chosen->base.empty()) return;
    if (chosen->refused) continue;
    const std::string name = chosen->FileName();
    core::PrintAt(app, 22, 11, name);

    std::size_t withoutCp437Form = 0;
    const core::Outcome<platform::TextLines> read = ReadPracticeLines(app, name, &withoutCp437Form);
    if (!read.value) {
      core::ShowMessage(app, UnreadableMessage(read.failure, core::Message::kFileNotFound));
      return;
    }
    const platform::TextLines& lines = *read.value;
    if (edit) {
      std::string text = EditTextOf(lines);
      const ui::EditTarget target{ui::EditKind::kExistingFile, name, withoutCp437Form};
      core::ShowPrompt(app, core::Prompt::kEditorKeys);
      ui::EditText(app, {6, 22, 10, 70}, text, target, PracticeEditorHooks(app));
      continue;
    }
    core::PrintAt(app, 22, 24, " contains the text above .... ");
    ViewLines(app, lines);
    core::ShowPrompt(app, core::Prompt::kMenuOrContinue);
    if (app.keyboard.WaitKey() == platform::keys::kEsc) return;
  }
}

void FilePrintService(core::App& app) {
  app.screen.SetPrintArea(3, 25);
  core::ClearRows(app, 3, 25);
  core::ShowBanner(app, "+++++ FILE PRINT SERVICE +++++", 4);
  const std::optional<ChosenFile> chosen = ChooseFile(app, FileChoice::kPracticeFile);
  // A refused name has had its message; a file that cannot be read is
  // reported before the printer is bothered.
  if (!chosen || chosen->refused) return LeavePrintService(app);
  const std::string name = chosen->FileName();
  const core::Outcome<platform::TextLines> read = ReadPracticeLines(app, name);
  if (!read.value) {
    core::ShowMessage(app, UnreadableMessage(read.failure, core::Message::kFileNotFound));
    return LeavePrintService(app);
  }
  const platform::TextLines& lines = *read.value;

  ui::DrawDialog(app.screen, {9, 9, 16, 70}, " Print File ");
  core::PrintAt(app, 11, 15, "Printer on line and paper in?  <Y>_<N>?");
  if (!core::WaitYesNo(app) || !core::PrinterReady(app)) return LeavePrintService(app);

  core::PrintAt(app, 13, 15, "Printing . . .");
  Printout printout(name, lines);
  const platform::ErrorNumber error =
      app.printer.SubmitPieces([&printout](std::string& piece) { return printout.Next(piece); });
  // A job the printer refused is not reported as printed.
  app.screen.Print(error == platform::ErrorNumber::kNoError ? "Done" + std::string(20, ' ')
                                                            : std::string(core::kNotPrinted));
  if (error != platform::ErrorNumber::kNoError) core::ShowPrinterReason(app);
  core::PrintAt(app, 15, 32, "Press <ANY_KEY> to continue . . .");
  app.keyboard.WaitKey();
  LeavePrintService(app);
}

void FileDeleteService(core::App& app) {
  for (;;) {
    app.screen.SetPrintArea(3, 25);
    core::ClearRows(app, 3, 25);
    core::ShowBanner(app, "+++++ FILE DELETE SERVICE +++++", 4);
    const std::optional<ChosenFile> chosen = ChooseFile(app, FileChoice::kPracticeFile);
    if (!chosen) return;
    if (chosen->refused) continue;
    const std::string name = chosen->FileName();
    if (name.empty()) {
      core::ClearRows(app, 22, 22);
      core::PrintAt(app, 22, 11, "Nothing has been deleted . . .");
    } else {
      core::PrintAt(app, 22, 10, " Are you sure you want to delete " + name + " <Y>_<N>?");
      core::ShowPromptText(app, " <Y>es to delete; <ANT_OTHER_KEY> key to retain the file . . . ");
      const bool yes = core::WaitUpperKey(app).Is('Y');
      std::string outcome = " has NOT been deleted . . .";
      if (yes) {
        const platform::ErrorNumber error = app.files.RemoveFile(name);
        if (error == platform::ErrorNumber::kFileNotFound) {
          core::ErrorTrap(app, error);
          outcome = " not found.";
        } else {
          // Only a file that is really gone is reported as deleted.
          outcome = error == platform::ErrorNumber::kNoError ? " deleted." : " could not be deleted.";
        }
      }
      core::ClearRows(app, 22, 22);
      core::PrintAt(app, 22, 11, name + outcome);
    }
    core::ShowPrompt(app, core::Prompt::kMenuOrContinue);
    if (app.keyboard.WaitKey() == platform::keys::kEsc) return;
  }
}

}  // namespace files
