#pragma once
#include <string>

namespace exams {

// One test from its start to its results: the service giving the test owns
// it, and a repeat of the same test goes on with it.
struct TestPaper {
  std::string text;       // what is sent
  std::string candidate;  // the candidate's name; empty when none was given
  // The result file the answer went to; empty when it was not saved.
  std::string resultFileName;
};

}  // namespace exams
