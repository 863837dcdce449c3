#pragma once
#include <array>
#include <string>

#include "core/app.h"
#include "exams/result_file.h"

namespace exams {

struct Scores {
  int correct = 0;               // positions where the answer equals the test
  int errors = 0;                // LEN(test) - correct
  float single = 0;              // percent, tests of at most 3,500 symbols
  std::array<float, 7> block{};  // blocks 1..6 of 600 symbols, percent
  bool blocks = false;           // true for tests longer than 3,500 symbols
};

Scores ComputeScores(const std::string& test, const std::string& answer);
// The heading both printouts start with: the blank left by the printer check,
// the double-width maker's line and the title, each followed by a blank line.
std::string PrintoutHeading();
// The printed report's bytes, starting with the blank of the printer check.
std::string BuildReport(const std::string& file, const ResultRecord& record, const std::string& video);
// The results screen; file "" or Esc means the record is shown as passed,
// otherwise it is first read from the file.
void ShowResults(core::App& app, std::string& file, ResultRecord& record);
// Maps a printer failure number onto PrinterError: 25, 27, 52 -> 25; else 999.
int PrinterErrorFor(platform::ErrorNumber number);
// The check print before a printout, inside a print dialog: true when the
// printer is ready, false when the user gave up at "Printer error! Is it
// corrected?" (asked at row 13, column 15). Other failures are retried a few
// times without asking, then asked about like a fault.
bool PrinterReady(core::App& app);

}  // namespace exams
