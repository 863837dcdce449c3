#pragma once
// The printer: a report's bytes, control codes included, go out unchanged as
// one job. Failures come back as error numbers (25 device fault when there is
// no spooler, no destination or a queue that takes no jobs, 27 out of paper,
// others as they are), and the spooler's reason for them as words.

#include <functional>
#include <string>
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
  // Why the last Check or Submit failed, as the spooler gave it (no
  // scheduler, no default printer, a queue not accepting jobs); empty when
  // it did not fail or no reason is known.
  virtual std::string FailureReason() const { return {}; }
  // Sends one job made piece by piece, so that a long one is never held
  // whole: nextPiece puts the next bytes into its argument and answers
  // false once the job is complete. Unless a printer streams the pieces,
  // they are put together and sent as one.
  virtual ErrorNumber SubmitPieces(const std::function<bool(std::string& piece)>& nextPiece) {
    std::string job;
    std::string piece;
    while (nextPiece(piece)) job += piece;
    return Submit(job);
  }
};

}  // namespace platform
