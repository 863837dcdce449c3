#pragma once
// What every printout shares: its control codes, its heading and the check
// that the printer will take a job.

#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/errors.h"

namespace core {

namespace printer {
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr char kLf = 10;
inline constexpr char kFf = 12;   // form feed: the end of a printout
inline constexpr char kSo = 14;   // double width for the rest of the line
inline constexpr char kDc4 = 20;  // double width off
inline constexpr std::string_view kBoldOn = "\x1bG";
inline constexpr std::string_view kBoldOff = "\x1bH";
}  // namespace printer

// What the printer check makes of a failure.
enum class PrinterError {
  kNone = 0,
  kFault = 25,  // asked about: the user can put it right
  kOther = 999,
};

// Device fault, out of paper and bad file name or number are printer faults;
// every other failure is another error.
PrinterError PrinterErrorFor(platform::ErrorNumber number);

// What a print dialog says after "Printing . . ." when the job was refused.
inline constexpr std::string_view kNotPrinted = "Printer error: not printed";

// The heading both printouts start with: the blank left by the printer check,
// the double-width maker's line and the title, each followed by a blank line.
std::string PrintoutHeading();

// The check print before a printout, inside a print dialog: true when the
// printer is ready, false when the user gave up at "Printer error! Is it
// corrected?" (asked at row 13, column 15, with the printer's reason on the
// message row meanwhile). Other failures are retried a few times without
// asking, then asked about like a fault.
bool PrinterReady(App& app);

// Puts the printer's reason for its last failure on the message row, when it
// gave one.
void ShowPrinterReason(App& app);

}  // namespace core
