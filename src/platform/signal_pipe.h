#pragma once
// A signal turned into a readable descriptor. The handler does nothing but
// write a byte to a non-blocking pipe (safe in a handler, from any thread),
// so the signal is handled in the program's own flow by whoever waits on the
// descriptor, without looking for it at intervals.

#include <initializer_list>
#include <vector>

namespace platform {

class SignalPipe {
 public:
  // Catches `signalNumber` from here on. A handler already installed (a
  // library's own) still runs after the byte is written; the default action
  // does not. Throws std::system_error when no pipe can be made. One at a
  // time per signal.
  explicit SignalPipe(int signalNumber);
  // Several signals through one descriptor, for a wait that ends on any.
  explicit SignalPipe(std::initializer_list<int> signalNumbers);
  // Whether the handler already installed runs too. Held, it waits until the
  // pipe is given back: a program that a signal ends (the terminal's
  // restore) can first finish what must not be lost, then let it end.
  enum class Earlier { kRuns, kHeld };
  SignalPipe(std::initializer_list<int> signalNumbers, Earlier earlier);
  // Gives the old handling back.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Readable once the signal came.
  int Fd() const { return readEnd_; }
  // Empties the pipe; true when a signal came since the last call.
  bool Drain() { return Take() != 0; }
  // Empties the pipe; the first signal that came since the last call, 0
  // when none did.
  int Take();
  // Gives the old handling back now, and the first signal that came, 0 when
  // none did. A signal that comes meanwhile is not lost: the old handling
  // receives it.
  int GiveBack();

 private:
  void Restore();

  std::vector<int> signals_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace platform
