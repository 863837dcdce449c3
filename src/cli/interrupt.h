#pragma once
// Ctrl+C while a command renders or plays: caught rather than fatal, so the
// command can stop its sound or remove its unfinished file before it ends.

#include "platform/signal_pipe.h"

namespace cli {

class InterruptWatch {
 public:
  InterruptWatch();   // catches SIGINT from here on
  ~InterruptWatch();  // and gives the old handling back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Readable once Ctrl+C came: a wait can watch it instead of looking.
  int Fd() const { return pipe_.Fd(); }
  bool Interrupted();

 private:
  platform::SignalPipe pipe_;
  bool interrupted_ = false;
};

}  // namespace cli
