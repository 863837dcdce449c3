#pragma once
// The printer: a report's bytes, control codes included, go out unchanged as
// one job. Failures come back as error numbers (25 device fault when there is
// no spooler or no destination, 27 out of paper, others as they are).

#include <string_view>

namespace platform {

class Printer {
 public:
  virtual ~Printer() = default;
  // Whether a job could be printed now: 0, or an error number.
  virtual int Check() = 0;
  // Sends one whole job: 0, or an error number.
  virtual int Submit(std::string_view job) = 0;
};

}  // namespace platform
