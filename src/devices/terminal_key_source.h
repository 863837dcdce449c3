#pragma once
// The terminal itself as the key: while a sending drill runs, the kitty
// keyboard protocol (platform/kitty_keys.h) makes the terminal report every
// key's press and release, so a key on the keyboard, or a USB key adapter
// that types Ctrl, keys like a real contact. The protocol is pushed when the
// source opens and popped when it closes; in between this source, not the
// trainer's key reading, reads the terminal, and gives the keys typed that
// are no contact (Esc) as TypedKey.
//
// A terminal keeps the protocol's stack for each screen apart, and the push
// is made on the trainer's own (alternate) screen: should the trainer end
// without the pop (a signal), the shell's screen is left as it was.

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/key_source.h"
#include "platform/kitty_keys.h"

namespace platform {

class Terminal;

struct TerminalKeyOptions {
  int inFd = 0;
  int outFd = 1;
  TerminalContactKeys contacts = TerminalContactKeys::DefaultPaddles();
  // How long the terminal has to answer the query (and, at the close, the
  // request that follows the pop).
  std::chrono::milliseconds patience{1000};
  // The full-screen terminal on the same descriptors, when there is one: it
  // stops looking at the input while the source reads it.
  Terminal* terminal = nullptr;
};

class TerminalKeySource : public KeySource {
 public:
  // Asks the terminal whether it speaks the protocol and pushes it. Throws
  // KeySourceError, saying what else to try, when the terminal does not
  // answer or does not speak it. Events are stamped with `clock` as they are
  // read.
  TerminalKeySource(Clock& clock, TerminalKeyOptions options);
  ~TerminalKeySource() override;
  TerminalKeySource(const TerminalKeySource&) = delete;
  TerminalKeySource& operator=(const TerminalKeySource&) = delete;

  std::string Describe() const override;
  int WaitFd() const override { return options_.inFd; }
  std::vector<KeyInputEvent> Read() override;

 private:
  // Reads what is waiting, waiting up to `patience` for the first byte: how
  // many bytes came, -1 when the terminal is gone.
  long ReadSome(std::vector<KittyInput>& inputs, std::chrono::milliseconds patience);
  void Take(const std::vector<KittyInput>& inputs, std::vector<KeyInputEvent>& events);
  void Lend(bool lent);

  Clock& clock_;
  TerminalKeyOptions options_;
  KittyParser parser_;
  std::vector<KeyInputEvent> early_;  // keys typed while the query was answered
  bool ended_ = false;
};

// What the student reads when the terminal cannot be the key.
std::string TerminalCannotKeyMessage();

}  // namespace platform
