#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"
#include "exams/result_file.h"
#include "morse/copy_check.h"

namespace exams {

struct Scores {
  int correct = 0;               // positions where the answer equals the test
  int errors = 0;                // LEN(test) - correct
  float single = 0;              // percent, tests of at most 3,500 symbols
  std::array<float, 7> block{};  // blocks 1..6 of 600 symbols, percent
  bool blocks = false;           // true for tests longer than 3,500 symbols
  // The outcomes the scores are counted from, one per position of the test.
  std::vector<morse::CharacterOutcome> outcomes;
};

Scores ComputeScores(const std::string& test, const std::string& answer);
// The printed report's bytes, starting with the blank of the printer check.
std::string BuildReport(const std::string& file, const ResultRecord& record, const std::string& video);
// The results screen. With a file, the record is first read from it (and
// left as it was when that fails) and the file's name is shown; without one,
// the record is shown as passed. The answer is padded to the test's length.
void ShowResults(core::App& app, const std::optional<std::string>& file, ResultRecord& record);

}  // namespace exams
