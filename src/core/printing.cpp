#include "core/printing.h"

#include "core/screen_layout.h"
#include "core/text.h"

namespace core {
namespace {

// Failures other than a printer fault are retried silently this often before
// the user is asked, so a lasting failure cannot hang the dialog.
constexpr int kSilentRetries = 5;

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

bool PrinterReady(App& app) {
  int silentRetries = 0;
  for (;;) {
    const PrinterError error = PrinterErrorFor(app.printer.Check());
    if (error == PrinterError::kNone) return true;
    if (error != PrinterError::kFault && ++silentRetries <= kSilentRetries) continue;
    silentRetries = 0;
    PrintAt(app, 13, 15, "Printer error! Is it corrected?  <Y>_<N>?");
    if (!WaitYesNo(app)) return false;
  }
}

}  // namespace core
