/*
 * Remembers the first caught signal; later calls no longer take from the pipe.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace cli {

InterruptWatch::InterruptWatch() : pipe_({SIGINT, SIGTERM, SIGHUP}) {}

InterruptWatch::~InterruptWatch() = default;

bool InterruptWatch::Interrupted() {
  if (signal_ == 0) signal_ = pipe_.Take();
  return signal_ != 0;
}

}  // namespace cli
