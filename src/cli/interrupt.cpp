#include "cli/interrupt.h"

#include <csignal>

namespace cli {

InterruptWatch::InterruptWatch() : pipe_(SIGINT) {}

InterruptWatch::~InterruptWatch() = default;

bool InterruptWatch::Interrupted() {
  if (pipe_.Drain()) interrupted_ = true;
  return interrupted_;
}

}  // namespace cli
