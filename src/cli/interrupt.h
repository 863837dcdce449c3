#pragma once
// Ctrl+C while a command renders or plays: caught rather than fatal, so the
// command can stop its sound or remove its unfinished file before it ends.

namespace cli {

class InterruptWatch {
 public:
  InterruptWatch();   // catches SIGINT from here on
  ~InterruptWatch();  // and gives the old handling back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  static bool Interrupted();
};

}  // namespace cli
