/*
 * Checks how printer failures are classified and how PrinterReady asks about them. PrinterErrorFor
 * folds platform error numbers into three kinds. With a failing printer, PrinterReady asks its
 * question on row 13 and, while waiting, shows the spooler's reason on row 25, putting the earlier
 * row back once the question is answered.
 */
#include "core/printing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/screen_layout.h"
#include "support/harness.h"

namespace {

using core::PrinterError;
using platform::ErrorNumber;

// Device fault, out of paper and bad file name or number fold into kFault; every other failure but
// kNoError becomes kOther.
TEST(PrinterErrorFor, MapsFailureNumbers) {
  const std::pair<ErrorNumber, PrinterError> cases[] = {
      {ErrorNumber::kNoError, PrinterError::kNone},
      {ErrorNumber::kDeviceFault, PrinterError::kFault},
      {ErrorNumber::kOutOfPaper, PrinterError::kFault},
      {ErrorNumber::kBadFileNameOrNumber, PrinterError::kFault},
      {ErrorNumber::kDeviceIoError, PrinterError::kOther},
      {ErrorNumber::kDiskFull, PrinterError::kOther},
      {ErrorNumber::kIllegalFunctionCall, PrinterError::kOther}};
  for (const auto& [number, expected] : cases) {
    EXPECT_EQ(core::PrinterErrorFor(number), expected) << platform::Number(number);
  }
}

// While "Printer error! Is it corrected?" waits, the message row says why,
// in the spooler's words; the row comes back once the question is answered.
TEST(PrinterReady, ShowsTheSpoolersReasonOnTheMessageRowWhileAsking) {
  // The reason is 94 characters, so with its leading blank it runs past the 71 columns from column
  // 10 and is cut to 71.
  const std::string longReason = "Printer q1 is not accepting jobs: " + std::string(60, 'x');
  const struct {
    const char* what;
    std::string reason;
    std::string row25;  // from column 10 while the question waits; "" for unchanged
  } cases[] = {
      {"no reason given", "", ""},
      {"no scheduler", "No print scheduler: CUPS is not running or cannot be reached",
       " No print scheduler: CUPS is not running or cannot be reached "},
      {"cut at the screen's edge", longReason, (" " + longReason).substr(0, 71)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run answers with the keys given, or waits at the question.
    const auto asking = [&](const char* keys, bool& ready) {
      auto h = std::make_unique<testing_support::Harness>();
      h->printer.failure = ErrorNumber::kDeviceFault;
      h->printer.reason = c.reason;
      core::PrintAt(h->app, 25, 1, "the prompt line");
      h->Type(keys);
      h->Run([&] { ready = core::PrinterReady(h->app); });
      return h;
    };
    // This is the prompt line padded to 80 columns: 15 characters plus 65 blanks, row 25 as
    // PrintAt left it.
    const std::string before = "the prompt line" + std::string(65, ' ');
    bool ready = true;
    // No keys, so the run stops at the question and row 25 is read mid-wait.
    const auto waiting = asking("", ready);
    EXPECT_EQ(waiting->Text(13, 15, 55), "Printer error! Is it corrected?  <Y>_<N>?");
    if (c.row25.empty()) {
      EXPECT_EQ(waiting->RowText(25), before);
    } else {
      EXPECT_EQ(waiting->Text(25, 10, 9 + static_cast<int>(c.row25.size())), c.row25) << waiting->Dump();
      EXPECT_EQ(waiting->Fore(25, 11), 15);
      // The prompt background is masked to its low three bits before comparing, the same reduction
      // the header test makes with % 8.
      EXPECT_EQ(waiting->Back(25, 11), static_cast<int>(waiting->app.colours.promptBack) & 7);
    }

    // Answering "n" makes PrinterReady return false and restores row 25.
    const auto answered = asking("n", ready);
    EXPECT_FALSE(ready);
    EXPECT_EQ(answered->RowText(25), before);
  }
}

}  // namespace
