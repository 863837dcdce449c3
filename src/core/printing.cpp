#include "core/printing.h"

#include <string>
#include <vector>

#include "core/screen_layout.h"
#include "core/text.h"

namespace core {
namespace {

// Failures other than a printer fault are retried silently this often before
// the user is asked, so a lasting failure cannot hang the dialog.
constexpr int kSilentRetries = 5;

// Where messages go.
constexpr int kMessageRow = 25;
constexpr int kMessageCol = 10;

}  // namespace

PrinterError PrinterErrorFor(platform::ErrorNumber number) {
  using platform::ErrorNumber;
  switch (number) {
    case ErrorNumber::kNoError: return PrinterError::kNone;
    case ErrorNumber::kDeviceFault:
    case ErrorNumber::kOutOfPaper:
    case ErrorNumber::kBadFileNameOrNumber: return PrinterError::kFault;
    default: return PrinterError::kOther;
  }
}

std::string PrintoutHeading() {
  using namespace printer;
  std::string out = " ";  // the blank of the printer check
  out += kSo;
  out += "         QUORVEL SOFTWARE";
  out += kDc4;
  out += kCrLf;
  out += kLf;
  out += kCrLf;
  out += "                ++++ TEST/EXAMINATION ON MORSE CODE PROGRAM ++++";
  out += kCrLf;
  out += kLf;
  out += kCrLf;
  return out;
}

void ShowPrinterReason(App& app) {
  const std::string reason = app.printer.FailureReason();
  if (reason.empty()) return;
  const int width = app.screen.Cols() - kMessageCol + 1;
  const platform::Colour fore = app.screen.Fore();
  const platform::Colour back = app.screen.Back();
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  ClearRows(app, kMessageRow, kMessageRow);
  PrintAt(app, kMessageRow, kMessageCol, (" " + reason + " ").substr(0, static_cast<std::size_t>(width)));
  app.screen.SetColour(fore, back);
}

bool PrinterReady(App& app) {
  int silentRetries = 0;
  for (;;) {
    const PrinterError error = PrinterErrorFor(app.printer.Check());
    if (error == PrinterError::kNone) return true;
    if (error != PrinterError::kFault && ++silentRetries <= kSilentRetries) continue;
    silentRetries = 0;
    // The message row comes back once the question is answered.
    std::vector<platform::Cell> messageRow;
    for (int col = 1; col <= app.screen.Cols(); ++col)
      messageRow.push_back(app.screen.CellAt(kMessageRow, col));
    ShowPrinterReason(app);
    PrintAt(app, 13, 15, "Printer error! Is it corrected?  <Y>_<N>?");
    const bool corrected = WaitYesNo(app);
    for (int col = 1; col <= app.screen.Cols(); ++col)
      app.screen.SetCell(kMessageRow, col, messageRow[static_cast<std::size_t>(col - 1)]);
    if (!corrected) return false;
  }
}

}  // namespace core
