#pragma once
// The printer: a report's bytes, control codes included, go out unchanged as
// one job. Failures come back as error numbers (25 device fault when there is
// no spooler or no destination, 27 out of paper, others as they are).

#include <string_view>

#include "platform/errors.h"

namespace platform {

class Printer {
 public:
  virtual ~Printer() = default;
  // Whether a job could be printed now.
  virtual ErrorNumber Check() = 0;
  // Sends one whole job.
  virtual ErrorNumber Submit(std::string_view job) = 0;
};

}  // namespace platform
