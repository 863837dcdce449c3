#pragma once
// A keyboard or USB key adapter read as a Linux input device (evdev,
// /dev/input/event*), below the terminal and the desktop: every press and
// release with the kernel's own time, whatever terminal the trainer runs in.
//
// What it needs: read access to the device, which the 'input' group gives
// (never run the trainer as root for it). A device pulled out while it is
// read ends the source with a SourceEnded; what was keyed until then stays
// with the drill.

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/key_source.h"

namespace platform {

// Which keys of the device are the key's contacts, by their evdev codes.
struct EvdevContactKeys {
  struct Binding {
    std::uint16_t code;
    Contact contact;
  };
  std::vector<Binding> bindings;

  // Paddles on Left and Right Ctrl, as USB key adapters send them, and on
  // [ and ] for a keyboard alone.
  static EvdevContactKeys DefaultPaddles();
  static EvdevContactKeys StraightOn(std::uint16_t code);
};

// The evdev code of a key by the names the terminal source takes (a letter,
// a digit, [, ], space, left-ctrl, right-ctrl...) or by its number.
std::optional<std::uint16_t> EvdevKeyCode(std::string_view name);

struct EvdevOptions {
  // A path ("/dev/input/event5") or a part of the device's name ("key
  // adapter"), found among the devices in `directory`.
  std::string device;
  EvdevContactKeys contacts = EvdevContactKeys::DefaultPaddles();
  // Takes the device for the trainer alone, so its keys reach nothing else
  // (a key adapter's Ctrl would otherwise act on the desktop too). Not for
  // the keyboard the drill is ended with.
  bool grab = false;
  std::string directory = "/dev/input";
};

struct EvdevDevice {
  std::string path;
  std::string name;
};

// The input devices in `directory` that can be read, for a chooser; with the
// number of those that could not be for want of permission.
struct EvdevDeviceList {
  std::vector<EvdevDevice> readable;
  int refused = 0;
};
EvdevDeviceList ListEvdevDevices(const std::string& directory = "/dev/input");

// The words that say how to get read access.
std::string EvdevPermissionMessage(const std::string& path);
// Why `path` could not be opened, from the error number, in those words.
std::string EvdevOpenFailure(const std::string& path, int error);

class EvdevKeySource : public KeySource {
 public:
  // Opens the device; throws KeySourceError with what it needs when it
  // cannot.
  EvdevKeySource(Clock& clock, const EvdevOptions& options);
  // Reads input_event records from `fd`, already open, which it takes over:
  // a pipe stands in for a device this way. Records are stamped with the
  // kernel's time where the device lets its clock be set to the monotonic
  // one, else with `clock` as they are read.
  EvdevKeySource(Clock& clock, int fd, std::string name, EvdevContactKeys contacts);
  ~EvdevKeySource() override;
  EvdevKeySource(const EvdevKeySource&) = delete;
  EvdevKeySource& operator=(const EvdevKeySource&) = delete;

  std::string Describe() const override;
  int WaitFd() const override { return fd_; }
  std::vector<KeyInputEvent> Read() override;

 private:
  void SetClock();
  void Take(const input_event& record, std::chrono::duration<double> readAt,
            std::vector<KeyInputEvent>& events);
  void Resync(std::chrono::duration<double> at, std::vector<KeyInputEvent>& events);
  void Contact(std::uint16_t code, bool down, std::chrono::duration<double> at,
               std::vector<KeyInputEvent>& events);

  Clock& clock_;
  int fd_ = -1;
  std::string path_;
  std::string name_;
  EvdevContactKeys contacts_;
  bool grabbed_ = false;
  bool kernelTimes_ = false;
  bool dropping_ = false;  // records were lost: skip to the next report, then ask the device
  bool ended_ = false;
  std::string partial_;  // the start of a record a pipe delivered in pieces
  std::map<std::uint16_t, bool> down_;
};

}  // namespace platform
