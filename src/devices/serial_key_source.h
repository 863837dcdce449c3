#pragma once
// A key or paddles on a serial port's modem-status lines, the way keys have
// long been wired to PCs and now to USB-serial adapters: each contact joins
// an input line (CTS, DSR, DCD or RI) to DTR or RTS, which the source raises.
// A pseudo-terminal has no modem lines, so the lines sit behind ModemLines,
// which a test fakes.
//
// What it needs: read and write access to the port (/dev/ttyUSB0,
// /dev/ttyACM0...), which the 'dialout' group gives.
//
// The lines are looked at every couple of milliseconds on a thread of the
// source's own (TIOCMGET); a wait for a change (TIOCMIWAIT) would cost less
// but not every adapter's driver has one, and a thread blocked in it cannot
// be told to stop.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/waking_queue.h"
#include "platform/clock.h"
#include "platform/key_source.h"

namespace platform {

// The boundary: a port's modem lines.
class ModemLines {
 public:
  virtual ~ModemLines() = default;
  // The lines now, as TIOCM_* bits; nothing once the port is gone.
  virtual std::optional<int> Get() = 0;
};

// Which input line is which contact, by TIOCM_* bit.
struct SerialContactLines {
  struct Binding {
    int line;
    Contact contact;
  };
  std::vector<Binding> bindings;

  // Dit on CTS, dah on DSR.
  static SerialContactLines DefaultPaddles();
  static SerialContactLines StraightOn(int line);
};

// A line by its name: cts, dsr, dcd (or cd), ri; any case.
std::optional<int> SerialLine(std::string_view name);

// One look at the lines: the contacts that changed since the last look (the
// first look takes the lines as they are: a contact already closed is a
// press), or the port's end. Kept apart from the thread so its rule is
// tested step by step.
class ModemLineWatch {
 public:
  explicit ModemLineWatch(SerialContactLines contacts) : contacts_(std::move(contacts)) {}
  std::vector<KeyInputEvent> Look(ModemLines& lines, std::chrono::duration<double> at);

 private:
  SerialContactLines contacts_;
  int last_ = 0;
};

struct SerialOptions {
  std::string port;  // "/dev/ttyUSB0"
  SerialContactLines contacts = SerialContactLines::DefaultPaddles();
  std::chrono::microseconds interval{2000};
};

// Why `port` could not be opened, from the error number, in the words shown.
std::string SerialOpenFailure(const std::string& port, int error);

class SerialKeySource : public KeySource {
 public:
  // Opens the port and raises DTR and RTS; throws KeySourceError with what
  // it needs when it cannot. `clock` is read on the watching thread, to stamp
  // each change as it is seen.
  SerialKeySource(Clock& clock, const SerialOptions& options);
  // Watches `lines` (a fake, in tests) as it would a port called `name`.
  SerialKeySource(Clock& clock, std::unique_ptr<ModemLines> lines, std::string name,
                  SerialContactLines contacts, std::chrono::microseconds interval);
  ~SerialKeySource() override;
  SerialKeySource(const SerialKeySource&) = delete;
  SerialKeySource& operator=(const SerialKeySource&) = delete;

  std::string Describe() const override;
  // Readable when the watching thread has queued events.
  int WaitFd() const override { return queued_.Fd(); }
  std::vector<KeyInputEvent> Read() override;

 private:
  void Start();
  void Watch();

  Clock& clock_;
  std::unique_ptr<ModemLines> lines_;
  std::string name_;
  SerialContactLines contacts_;
  std::chrono::microseconds interval_;
  WakingQueue queued_{"the serial port"};
  std::mutex mutex_;  // guards stop_
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread watcher_;
};

}  // namespace platform
