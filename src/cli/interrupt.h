#pragma once
// Ctrl+C, SIGTERM or SIGHUP while a command renders or plays: caught rather
// than fatal, so the command can stop its sound or remove its unfinished
// files before it ends, with the status a shell gives a signal's death.

#include "platform/signal_pipe.h"

namespace cli {

class InterruptWatch {
 public:
  InterruptWatch();   // catches SIGINT, SIGTERM and SIGHUP from here on
  ~InterruptWatch();  // and gives the old handling back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Readable once a signal came: a wait can watch it instead of looking.
  int Fd() const { return pipe_.Fd(); }
  bool Interrupted();
  // 128 and the number of the first signal that came.
  int ExitStatus() const { return 128 + signal_; }

 private:
  platform::SignalPipe pipe_;
  int signal_ = 0;
};

}  // namespace cli
