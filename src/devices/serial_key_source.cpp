/*
 * Turns a serial port's modem-status lines into key contact events. TtyModemLines opens the port,
 * raises DTR and RTS, and reads the line bits. Each constructor calls Start last, once every
 * member the thread reads is set. The watcher thread then uses a ModemLineWatch each interval to
 * turn line changes into events, and pushes them onto queued_, which Read drains. The thread ends
 * when the destructor sets stop_ and wakes it, or when the port reports gone.
 */
#include "devices/serial_key_source.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "devices/audio_sinks.h"

namespace platform {
namespace {

struct LineName {
  std::string_view name;
  std::string_view shown;
  int bit;
};
// "dcd" and "cd" name the same bit, so ShownLine, taking the first match, always shows "DCD".
constexpr std::array kLineNames = {
    LineName{"cts", "CTS", TIOCM_CTS}, LineName{"dsr", "DSR", TIOCM_DSR}, LineName{"dcd", "DCD", TIOCM_CD},
    LineName{"cd", "DCD", TIOCM_CD},   LineName{"ri", "RI", TIOCM_RI},
};

// This is the reverse of SerialLine and is used for Describe's text; an unbound bit shows as "?".
std::string_view ShownLine(int bit) {
  for (const LineName& line : kLineNames) {
    if (line.bit == bit) return line.shown;
  }
  return "?";
}

// A real port's lines, with DTR and RTS raised to feed the contacts.
class TtyModemLines : public ModemLines {
 public:
  explicit TtyModemLines(const std::string& port) {
    // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the port from becoming
    // the controlling terminal.
    fd_ = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw KeySourceError(SerialOpenFailure(port, errno));
    int lines = 0;
    // This first read tells a real serial port from a device without modem lines (ENOTTY, EINVAL).
    // errno is saved before close can change it.
    if (::ioctl(fd_, TIOCMGET, &lines) < 0) {
      const int error = errno;
      ::close(fd_);
      throw KeySourceError(SerialOpenFailure(port, error));
    }
    int raised = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &raised);
  }
  ~TtyModemLines() override { ::close(fd_); }
  TtyModemLines(const TtyModemLines&) = delete;
  TtyModemLines& operator=(const TtyModemLines&) = delete;

  std::optional<int> Get() override {
    int lines = 0;
    // A failed read is taken as the port having gone, which Look reports as SourceEnded.
    if (::ioctl(fd_, TIOCMGET, &lines) < 0) return std::nullopt;
    return lines;
  }

 private:
  int fd_ = -1;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

SerialContactLines SerialContactLines::DefaultPaddles() {
  return {{{TIOCM_CTS, Contact::kDit}, {TIOCM_DSR, Contact::kDah}}};
}

SerialContactLines SerialContactLines::StraightOn(int line) { return {{{line, Contact::kStraight}}}; }

// The match ignores case: "CTS" lowers to "cts" and gives TIOCM_CTS. An unknown name gives
// nothing.
std::optional<int> SerialLine(std::string_view name) {
  const std::string lower = Lower(name);
  for (const LineName& line : kLineNames) {
    if (line.name == lower) return line.bit;
  }
  return std::nullopt;
}

std::string SerialOpenFailure(const std::string& port, int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Cannot open " + port +
             ": permission denied. Serial ports need your user in the 'dialout' group: "
             "sudo usermod -aG dialout $USER, then log out and in again. Do not run the trainer as root.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "There is no serial port at " + port +
             ". Is the USB-serial adapter plugged in? Its port is usually /dev/ttyUSB0 or /dev/ttyACM0.";
    case EBUSY: return port + " is in use by another program.";
    case ENOTTY:
    case EINVAL: return port + " is no serial port: it has no modem lines to read a key from.";
    default:
      return "Cannot open " + port + ": " + std::strerror(error) + ".";  // NOLINT(concurrency-mt-unsafe)
  }
}

// last_ starts at 0, so a contact already closed shows as a press on the first look. For example,
// with DefaultPaddles and only CTS set, the result is one ContactEvent{kDit, true, at}. Events
// follow the order of the bindings. When the port is gone, only SourceEnded is returned and last_
// is left as it was.
std::vector<KeyInputEvent> ModemLineWatch::Look(ModemLines& lines, std::chrono::duration<double> at) {
  std::vector<KeyInputEvent> events;
  const std::optional<int> now = lines.Get();
  if (!now) {
    events.emplace_back(SourceEnded{"the serial port has gone away"});
    return events;
  }
  for (const auto& binding : contacts_.bindings) {
    const bool down = (*now & binding.line) != 0;
    if (down != ((last_ & binding.line) != 0)) events.emplace_back(ContactEvent{binding.contact, down, at});
  }
  // All bits are kept, bound or not, because only the bound ones are compared.
  last_ = *now;
  return events;
}

SerialKeySource::SerialKeySource(Clock& clock, const SerialOptions& options)
    : clock_(clock),
      lines_(std::make_unique<TtyModemLines>(options.port)),
      name_(options.port),
      contacts_(options.contacts),
      interval_(options.interval) {
  Start();
}

SerialKeySource::SerialKeySource(Clock& clock, std::unique_ptr<ModemLines> lines, std::string name,
                                 SerialContactLines contacts, std::chrono::microseconds interval)
    : clock_(clock),
      lines_(std::move(lines)),
      name_(std::move(name)),
      contacts_(std::move(contacts)),
      interval_(interval) {
  Start();
}

void SerialKeySource::Start() {
  const SignalsBlocked blocked;
  watcher_ = std::thread([this] { Watch(); });
}

SerialKeySource::~SerialKeySource() {
  {
    // stop_ is set under the mutex so the watcher cannot check the predicate, miss the change, and
    // then sleep a full interval.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void SerialKeySource::Watch() {
  ModemLineWatch watch(contacts_);
  for (;;) {
    std::vector<KeyInputEvent> events =
        watch.Look(*lines_, std::chrono::duration<double>(clock_.MonotonicSeconds()));
    // This is taken before events is moved into the queue, because SourceEnded is always alone and
    // last.
    const bool ended = !events.empty() && std::holds_alternative<SourceEnded>(events.back());
    if (!events.empty()) queued_.Push(std::move(events));
    std::unique_lock lock(mutex_);
    // The predicate wait returns true only once stop_ is set; on a timeout it returns false and
    // the loop looks again. After SourceEnded the thread ends without waiting.
    if (ended || stopped_.wait_for(lock, interval_, [this] { return stop_; })) return;
  }
}

std::vector<KeyInputEvent> SerialKeySource::Read() { return queued_.Take(); }

std::string SerialKeySource::Describe() const {
  std::string straight;
  std::string dit;
  std::string dah;
  for (const auto& binding : contacts_.bindings) {
    // Lines bound to the same contact are joined with " or ". If any line is a straight key, the
    // text describes only the straight key. With DefaultPaddles on /dev/ttyUSB0 this gives
    // "paddles: dit on CTS, dah on DSR of /dev/ttyUSB0".
    std::string& names = binding.contact == Contact::kStraight ? straight
                         : binding.contact == Contact::kDit    ? dit
                                                               : dah;
    names += std::string(names.empty() ? "" : " or ") + std::string(ShownLine(binding.line));
  }
  const std::string text =
      straight.empty() ? "paddles: dit on " + dit + ", dah on " + dah : "a straight key on " + straight;
  return text + " of " + name_;
}

}  // namespace platform
