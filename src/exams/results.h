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
// The printed report's bytes, starting with the blank of the printer check.
std::string BuildReport(const std::string& file, const ResultRecord& record, const std::string& video);
// The results screen; file "" or Esc means the record is shown as passed,
// otherwise it is first read from the file.
void ShowResults(core::App& app, std::string& file, ResultRecord& record);

}  // namespace exams
