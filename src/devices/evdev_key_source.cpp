/*
 * Reads key contacts from a Linux input device. The constructor finds the device by path or by a
 * part of its name, opens it non-blocking, may grab it, and asks the kernel to stamp records on
 * the monotonic clock. Read drains whatever the fd holds, rebuilds whole input_event records
 * through partial_, and passes each to Take. Take picks a timestamp, tracks a SYN_DROPPED gap in
 * dropping_, and otherwise hands presses and releases to Contact. Contact records bound keys in
 * down_, which Resync compares against the kernel's key bitmap after a gap; the name tables serve
 * both EvdevKeyCode and the Describe text.
 */
#include "devices/evdev_key_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

// Pairs a name the user may type with its evdev code; several names may share one code, as "ctrl"
// and "left-ctrl" do.
struct NamedCode {
  std::string_view name;
  std::uint16_t code;
};
// EvdevKeyCode and CodeName both search this front to back, so for a code with two names the entry
// listed first is the one shown: KEY_LEFTCTRL shows as "Left Ctrl", not "Ctrl".
constexpr std::array kNamedCodes = {
    NamedCode{"left-ctrl", KEY_LEFTCTRL},
    NamedCode{"ctrl", KEY_LEFTCTRL},
    NamedCode{"right-ctrl", KEY_RIGHTCTRL},
    NamedCode{"left-shift", KEY_LEFTSHIFT},
    NamedCode{"shift", KEY_LEFTSHIFT},
    NamedCode{"right-shift", KEY_RIGHTSHIFT},
    NamedCode{"left-alt", KEY_LEFTALT},
    NamedCode{"alt", KEY_LEFTALT},
    NamedCode{"right-alt", KEY_RIGHTALT},
    NamedCode{"space", KEY_SPACE},
    NamedCode{"[", KEY_LEFTBRACE},
    NamedCode{"]", KEY_RIGHTBRACE},
    NamedCode{",", KEY_COMMA},
    NamedCode{".", KEY_DOT},
    NamedCode{"/", KEY_SLASH},
    NamedCode{";", KEY_SEMICOLON},
};
// The letter rows of a PC keyboard, each row's codes running on.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 4> kRows = {{
    {"1234567890", KEY_1},
    {"qwertyuiop", KEY_Q},
    {"asdfghjkl", KEY_A},
    {"zxcvbnm", KEY_Z},
}};

// "left-ctrl" shown as "Left Ctrl", as the terminal's source shows it.
std::string Shown(std::string_view name) {
  std::string shown(name);
  // One-character names such as "[" or "," come back as they are, since there is no word to
  // capitalise.
  if (shown.size() == 1) return shown;
  bool wordStart = true;
  for (char& c : shown) {
    if (c == '-') c = ' ';
    if (wordStart) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // wordStart is set after the dash has become a space, so the letter after each dash starts a
    // word: "right-alt" becomes "Right Alt".
    wordStart = c == ' ';
  }
  return shown;
}

// Finds the display name in three steps: a named entry, then a position in a letter row, then the
// bare number. For example, KEY_Q + 3 gives "r", and an unlisted code such as 183 gives "key 183".
std::string CodeName(std::uint16_t code) {
  for (const NamedCode& named : kNamedCodes) {
    if (named.code == code) return Shown(named.name);
  }
  for (const auto& [row, first] : kRows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (first + i == code) return std::string(1, row[i]);
    }
  }
  return "key " + std::to_string(code);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The buffer is zeroed and the ioctl is allowed one byte less than its size, so the copied name
// always ends in a terminator. A failed ioctl gives an empty name, which Describe and the
// SourceEnded text replace with other words.
std::string DeviceName(int fd) {
  std::array<char, 256> name{};
  if (::ioctl(fd, EVIOCGNAME(name.size() - 1), name.data()) < 0) return "";
  return name.data();
}

// Takes every entry whose name starts with "event". A directory that cannot be opened gives an
// empty list, which FindByName reports as a machine with no input devices.
std::vector<std::string> EventPaths(const std::string& directory) {
  std::vector<std::string> paths;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return paths;
  while (const dirent* entry = ::readdir(dir)) {  // NOLINT(concurrency-mt-unsafe): one reader of this stream
    if (std::strncmp(entry->d_name, "event", 5) == 0) paths.push_back(directory + "/" + entry->d_name);
  }
  ::closedir(dir);
  // event2 before event10.
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    // Comparing length first makes the order numeric for names that share the "event" prefix,
    // because names of equal length then compare digit by digit.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return paths;
}

// The device whose name holds `part` (any case); throws KeySourceError
// saying what can be read when none does.
std::string FindByName(const std::string& directory, const std::string& part) {
  // The match is a case-insensitive substring test over readable devices in path order, so the
  // first match wins when several names hold `part`. The failures are told apart: every device
  // refused for permission, an empty directory, or devices present but none matching.
  const EvdevDeviceList list = ListEvdevDevices(directory);
  for (const EvdevDevice& device : list.readable) {
    if (Lower(device.name).find(Lower(part)) != std::string::npos) return device.path;
  }
  if (list.readable.empty() && list.refused > 0) {
    throw KeySourceError(EvdevPermissionMessage(directory + "/event*"));
  }
  if (list.readable.empty()) {
    throw KeySourceError("This machine shows no input devices (nothing in " + directory +
                         "). Key through the terminal, a serial port or a MIDI adapter instead.");
  }
  std::string names;
  for (const EvdevDevice& device : list.readable) names += "\n  " + device.path + "  " + device.name;
  throw KeySourceError("No input device is named like \"" + part + "\". These can be read:" + names);
}

}  // namespace

// There are two codes per paddle, so either Ctrl or either bracket keys it, and Contact uses the
// first binding it finds with the code.
EvdevContactKeys EvdevContactKeys::DefaultPaddles() {
  return {{{KEY_LEFTCTRL, Contact::kDit},
           {KEY_RIGHTCTRL, Contact::kDah},
           {KEY_LEFTBRACE, Contact::kDit},
           {KEY_RIGHTBRACE, Contact::kDah}}};
}

EvdevContactKeys EvdevContactKeys::StraightOn(std::uint16_t code) { return {{{code, Contact::kStraight}}}; }

// A name is checked against the table as given, so case matters there. A single character is then
// looked up lower-cased in the rows, and anything else is read as a decimal code: "Q" gives KEY_Q,
// "30" gives 30, and "0" or "1000" give nothing.
std::optional<std::uint16_t> EvdevKeyCode(std::string_view name) {
  for (const NamedCode& named : kNamedCodes) {
    if (named.name == name) return named.code;
  }
  if (name.size() == 1) {
    const auto c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    for (const auto& [row, first] : kRows) {
      const auto at = row.find(c);
      if (at != std::string_view::npos) return static_cast<std::uint16_t>(first + at);
    }
    return std::nullopt;
  }
  // A code by number, for keys without a name here.
  if (name.empty() || name.size() > 3 || !std::all_of(name.begin(), name.end(), ::isdigit))
    return std::nullopt;
  // Allowing at most three digits keeps stoi far from overflow; the range check then limits the
  // code to 1 through KEY_MAX.
  const int code = std::stoi(std::string(name));
  if (code <= 0 || code > KEY_MAX) return std::nullopt;
  return static_cast<std::uint16_t>(code);
}

std::string EvdevPermissionMessage(const std::string& path) {
  return "Cannot read " + path +
         ": permission denied. Reading a keyboard or key adapter needs your user in the 'input' group: "
         "sudo usermod -aG input $USER, then log out and in again. Do not run the trainer as root.";
}

// Sorts the open errno into three answers: permission errors get the group advice, missing-device
// errors get a prompt to plug the adapter in, and anything else gets strerror's text.
std::string EvdevOpenFailure(const std::string& path, int error) {
  if (error == EACCES || error == EPERM) return EvdevPermissionMessage(path);
  if (error == ENOENT || error == ENODEV || error == ENXIO) {
    return "There is no input device at " + path + ". Is the key adapter plugged in?";
  }
  return "Cannot read " + path + ": " + std::strerror(error) + ".";  // NOLINT(concurrency-mt-unsafe)
}

// Opens each event node only to read its name and closes it again. Nodes refused with EACCES or
// EPERM are counted, and any other failure skips the node without a trace.
EvdevDeviceList ListEvdevDevices(const std::string& directory) {
  EvdevDeviceList list;
  for (const std::string& path : EventPaths(directory)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) ++list.refused;
      continue;
    }
    list.readable.push_back({path, DeviceName(fd)});
    ::close(fd);
  }
  return list;
}

EvdevKeySource::EvdevKeySource(Clock& clock, const EvdevOptions& options)
    : clock_(clock), contacts_(options.contacts) {
  // A device string without a slash is taken as a name part and looked up, which may throw. A
  // string with a slash is used as the path unchanged.
  path_ = options.device.find('/') == std::string::npos ? FindByName(options.directory, options.device)
                                                        : options.device;
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // errno is read straight after open, before any other call can overwrite it.
  if (fd_ < 0) throw KeySourceError(EvdevOpenFailure(path_, errno));
  name_ = DeviceName(fd_);
  // A failed grab is not an error: grabbed_ stays false, so the destructor does not try to release
  // a grab that was never taken.
  if (options.grab) grabbed_ = ::ioctl(fd_, EVIOCGRAB, 1) == 0;
  SetClock();
}

EvdevKeySource::EvdevKeySource(Clock& clock, int fd, std::string name, EvdevContactKeys contacts)
    : clock_(clock), fd_(fd), name_(std::move(name)), contacts_(std::move(contacts)) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  SetClock();
}

// The grab is released before the fd is closed, while the fd is still valid for the ioctl.
EvdevKeySource::~EvdevKeySource() {
  if (grabbed_) ::ioctl(fd_, EVIOCGRAB, 0);
  if (fd_ >= 0) ::close(fd_);
}

void EvdevKeySource::SetClock() {
  int clockId = CLOCK_MONOTONIC;
  // On success, record times are on CLOCK_MONOTONIC and Take uses them. When it fails, as it does
  // for a pipe, kernelTimes_ stays false and records get the time they were read.
  kernelTimes_ = ::ioctl(fd_, EVIOCSCLOCKID, &clockId) == 0;
}

std::string EvdevKeySource::Describe() const {
  std::string straight;
  std::string dit;
  std::string dah;
  // Gathers the key names bound to each contact, joined with "or". If any straight binding exists,
  // the text names only the straight key.
  for (const auto& binding : contacts_.bindings) {
    std::string& names = binding.contact == Contact::kStraight ? straight
                         : binding.contact == Contact::kDit    ? dit
                                                               : dah;
    names += (names.empty() ? "" : " or ") + CodeName(binding.code);
  }
  std::string text =
      straight.empty() ? "paddles: dit on " + dit + ", dah on " + dah : "a straight key on " + straight;
  text += " of " + (name_.empty() ? std::string("the input device") : name_);
  if (!path_.empty()) text += " (" + path_ + ")";
  return text;
}

// Only the first binding with `code` emits an event. An unbound code changes nothing, not even
// down_.
void EvdevKeySource::Contact(std::uint16_t code, bool down, std::chrono::duration<double> at,
                             std::vector<KeyInputEvent>& events) {
  for (const auto& binding : contacts_.bindings) {
    if (binding.code != code) continue;
    down_[code] = down;
    events.emplace_back(ContactEvent{binding.contact, down, at});
    return;
  }
}

// Reads the kernel's bitmap of held keys, one bit per code: code 29 is bit 5 of byte 3. Each bound
// key whose bit differs from down_ gets a ContactEvent at `at`, which makes up for presses or
// releases lost in the dropped records. Codes never seen count as up, because down_ defaults to
// false.
void EvdevKeySource::Resync(std::chrono::duration<double> at, std::vector<KeyInputEvent>& events) {
  std::array<unsigned char, KEY_MAX / 8 + 1> state{};
  if (::ioctl(fd_, EVIOCGKEY(state.size()), state.data()) < 0) return;
  for (const auto& binding : contacts_.bindings) {
    const bool down = (state[binding.code / 8] & (1U << (binding.code % 8))) != 0;
    if (down_[binding.code] != down) Contact(binding.code, down, at, events);
  }
}

void EvdevKeySource::Take(const input_event& record, std::chrono::duration<double> readAt,
                          std::vector<KeyInputEvent>& events) {
  const std::chrono::duration<double> at =
      kernelTimes_ ? std::chrono::duration<double>(static_cast<double>(record.input_event_sec) +
                                                   static_cast<double>(record.input_event_usec) / 1e6)
                   : readAt;
  // After SYN_DROPPED the records that follow may be incomplete, so they are all ignored until the
  // next SYN_REPORT.
  if (record.type == EV_SYN && record.code == SYN_DROPPED) {
    dropping_ = true;
    return;
  }
  if (dropping_) {
    // The report that closes the gap triggers a Resync against the device's real state, instead of
    // trusting the records that were lost.
    if (record.type == EV_SYN && record.code == SYN_REPORT) {
      dropping_ = false;
      Resync(at, events);
    }
    return;
  }
  // 1 a press, 0 a release, 2 the keyboard's own repeat: the contact is down already.
  if (record.type == EV_KEY && record.value != 2) Contact(record.code, record.value == 1, at, events);
}

// Loops until the fd has nothing more to give, so one call empties everything that was waiting.
// EINTR retries the read, and EAGAIN ends the batch normally.
std::vector<KeyInputEvent> EvdevKeySource::Read() {
  std::vector<KeyInputEvent> events;
  if (ended_) return events;
  std::array<char, sizeof(input_event) * 64> bytes{};
  for (;;) {
    const ssize_t n = ::read(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // A zero-byte read, such as the end of a pipe, or any other error ends the source for good.
    // ended_ makes later calls return nothing, so SourceEnded is sent only once.
    if (n <= 0) {
      ended_ = true;
      events.emplace_back(
          SourceEnded{"the key device " + (name_.empty() ? path_ : name_) + " has gone away"});
      break;
    }
    // One read time covers every record in this chunk; it is used only when kernel times are
    // unavailable.
    const std::chrono::duration<double> readAt(clock_.MonotonicSeconds());
    partial_.append(bytes.data(), static_cast<std::size_t>(n));
    std::size_t used = 0;
    // Only whole records are taken, and a shorter tail stays in partial_ until the next read. With
    // 24-byte records and 60 bytes arriving, two records are taken and 12 bytes are kept.
    for (; used + sizeof(input_event) <= partial_.size(); used += sizeof(input_event)) {
      input_event record{};
      // Copying out of the byte buffer avoids reading an input_event at an address that may not be
      // aligned.
      std::memcpy(&record, partial_.data() + used, sizeof record);
      Take(record, readAt, events);
    }
    partial_.erase(0, used);
  }
  return events;
}

}  // namespace platform
