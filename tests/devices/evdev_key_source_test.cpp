// The input-device key: records through a pipe standing in for the device,
// the words for what it needs, and where the machine has uinput, a virtual
// keyboard read end to end.

#include "devices/evdev_key_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using platform::Contact;
using platform::ContactEvent;
using platform::EvdevKeySource;
using platform::KeyInputEvent;
using platform::SourceEnded;
using Seconds = std::chrono::duration<double>;

// A clock that stands still at `now` for both its monotonic and its time-of-day readings, so
// expected stamps can be written as plain numbers. The pipe tests expect each contact to carry
// this value, and they move `now` to show when a record was stamped.
class FixedClock : public platform::Clock {
 public:
  double SecondsSinceMidnight() override { return now; }
  double MonotonicSeconds() override { return now; }
  std::string DateText() override { return "01-01-2026"; }
  std::string TimeText() override { return "00:00:00"; }
  double now = 7;
};

// Zero-initialised, so the record's time fields are zero and any field not set here is zero too.
input_event Record(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  input_event record{};
  record.type = type;
  record.code = code;
  record.value = value;
  return record;
}
input_event Key(std::uint16_t code, std::int32_t value) { return Record(EV_KEY, code, value); }
input_event Report() { return Record(EV_SYN, SYN_REPORT, 0); }

// Packs the records back to back as raw bytes, the way a device hands them out. The copy is
// skipped for an empty list, since `data()` of an empty vector may be null.
std::string Bytes(const std::vector<input_event>& records) {
  std::string bytes(records.size() * sizeof(input_event), '\0');
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return bytes;
}

// A pipe as the device: the source reads one end, the test writes records
// into the other.
class FakeDevice {
 public:
  // If `pipe` fails, `source_` stays empty and `writeEnd_` stays -1. Otherwise the source owns the
  // read end and uses the default paddle keys that the `Describe` text below spells out.
  FakeDevice() {
    int ends[2] = {-1, -1};
    if (::pipe(ends) == 0) {
      source_.emplace(clock, ends[0], "USB Key Adapter", platform::EvdevContactKeys::DefaultPaddles());
      writeEnd_ = ends[1];
    }
  }
  // Closing the write end on destruction means the source never waits on a writer that is gone.
  ~FakeDevice() { Unplug(); }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  EvdevKeySource& Source() { return *source_; }
  // A failed `ASSERT_EQ` here only returns from `Write`, but it still marks the test as failed.
  void Write(const std::string& bytes) const {
    ASSERT_EQ(::write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the write end makes the reading end see end of input, which stands for a device being
  // unplugged. Resetting to -1 makes a second call, such as the one in the destructor, do nothing.
  void Unplug() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
  }

  FixedClock clock;

 private:
  std::optional<EvdevKeySource> source_;
  int writeEnd_ = -1;
};

// Traced: Left Ctrl 1 gives dit down. Value 2 is a repeat and gives nothing. KEY_A is not a paddle
// key, and EV_MSC is not a key record, so neither gives anything. Left Ctrl 0 gives dit up, and ]
// 1 then 0 gives dah down and dah up. All four carry the clock's 7 s.
TEST(EvdevKeySource, ReadsContactsFromRecords) {
  FakeDevice device;
  device.Write(Bytes({
      Key(KEY_LEFTCTRL, 1),
      Report(),
      Key(KEY_LEFTCTRL, 2),
      Report(),  // the keyboard's own repeat
      Key(KEY_A, 1),
      Key(KEY_A, 0),
      Report(),
      Record(EV_MSC, MSC_SCAN, 0x700e0),
      Key(KEY_LEFTCTRL, 0),
      Report(),
      Key(KEY_RIGHTBRACE, 1),
      Key(KEY_RIGHTBRACE, 0),
      Report(),
  }));
  const Seconds at(7);
  EXPECT_EQ(device.Source().Read(), (std::vector<KeyInputEvent>{
                                        ContactEvent{Contact::kDit, true, at},
                                        ContactEvent{Contact::kDit, false, at},
                                        ContactEvent{Contact::kDah, true, at},
                                        ContactEvent{Contact::kDah, false, at},
                                    }));
  EXPECT_TRUE(device.Source().Read().empty()) << "nothing more waits";
  EXPECT_EQ(device.Source().Describe(),
            "paddles: dit on Left Ctrl or [, dah on Right Ctrl or ] of USB Key Adapter");
}

// Five bytes are less than one `input_event`, so nothing can be taken yet. The clock moves to 8
// before the rest arrives, and the joined record is stamped 8: at the moment it became whole, not
// when its first bytes came.
TEST(EvdevKeySource, ARecordSplitBetweenReadsIsJoined) {
  FakeDevice device;
  const std::string bytes = Bytes({Key(KEY_RIGHTCTRL, 1)});
  device.Write(bytes.substr(0, 5));
  EXPECT_TRUE(device.Source().Read().empty());
  device.clock.now = 8;
  device.Write(bytes.substr(5));
  EXPECT_EQ(device.Source().Read(),
            (std::vector<KeyInputEvent>{ContactEvent{Contact::kDah, true, Seconds(8)}}));
}

// After the kernel dropped records, what follows up to the next report is a
// part of a lost whole: it is skipped, not taken for presses.
TEST(EvdevKeySource, RecordsAfterADropAreSkippedToTheNextReport) {
  // The Left Ctrl press between the drop and the report is thrown away. The Right Ctrl press after
  // the report is taken even though no report follows it.
  FakeDevice device;
  device.Write(
      Bytes({Record(EV_SYN, SYN_DROPPED, 0), Key(KEY_LEFTCTRL, 1), Report(), Key(KEY_RIGHTCTRL, 1)}));
  EXPECT_EQ(device.Source().Read(),
            (std::vector<KeyInputEvent>{ContactEvent{Contact::kDah, true, Seconds(7)}}));
}

// Records already written come out before the end, in the same `Read`. After the end, a further
// `Read` gives nothing at all, not a second `SourceEnded`.
TEST(EvdevKeySource, ADeviceThatGoesAwayEndsTheSource) {
  FakeDevice device;
  device.Write(Bytes({Key(KEY_LEFTCTRL, 1), Report()}));
  device.Unplug();
  const std::vector<KeyInputEvent> events = device.Source().Read();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0], KeyInputEvent(ContactEvent{Contact::kDit, true, Seconds(7)}));
  const auto* ended = std::get_if<SourceEnded>(&events[1]);
  ASSERT_NE(ended, nullptr);
  // A phrase for the drill's own sentence, which says what is kept.
  EXPECT_EQ(ended->reason, "the key device USB Key Adapter has gone away");
  EXPECT_TRUE(device.Source().Read().empty());
}

// Why a device could not be opened, in the words shown for each reason.
TEST(EvdevKeySource, OpenFailuresInWords) {
  const std::string path = "/dev/input/event3";
  EXPECT_EQ(platform::EvdevOpenFailure(path, EACCES), platform::EvdevPermissionMessage(path));
  EXPECT_EQ(platform::EvdevOpenFailure(path, EPERM), platform::EvdevPermissionMessage(path));
  EXPECT_EQ(platform::EvdevOpenFailure(path, ENOENT),
            "There is no input device at /dev/input/event3. Is the key adapter plugged in?");
  EXPECT_EQ(platform::EvdevOpenFailure(path, ENODEV), platform::EvdevOpenFailure(path, ENOENT));
  EXPECT_EQ(platform::EvdevOpenFailure(path, EIO), "Cannot read /dev/input/event3: Input/output error.");
  const std::string refused = platform::EvdevPermissionMessage(path);
  for (const char* words : {"/dev/input/event3: permission denied", "'input' group", "usermod -aG input",
                            "Do not run the trainer as root"}) {
    EXPECT_NE(refused.find(words), std::string::npos) << words;
  }
}

// Names are either key names or numbers read as raw key codes ("29" is KEY_LEFTCTRL). Letters are
// accepted in either case. "0" maps to KEY_0 rather than to code 0, so a digit's name wins over
// its number. Out-of-range numbers, negatives, empty names and unknown words give no code.
TEST(EvdevKeySource, KeyNames) {
  const struct {
    const char* name;
    std::optional<std::uint16_t> code;
  } cases[] = {
      {"left-ctrl", KEY_LEFTCTRL},
      {"right-ctrl", KEY_RIGHTCTRL},
      {"[", KEY_LEFTBRACE},
      {"]", KEY_RIGHTBRACE},
      {"space", KEY_SPACE},
      {"q", KEY_Q},
      {"P", KEY_P},
      {"m", KEY_M},
      {"0", KEY_0},
      {"29", KEY_LEFTCTRL},
      {"", std::nullopt},
      {"ctl", std::nullopt},
      {"0", KEY_0},
      {"999", std::nullopt},
      {"-1", std::nullopt},
      {"~", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::EvdevKeyCode(c.name), c.code) << c.name;
}

// `mkdtemp` fills in the X's and creates the directory. If it fails, `path_` stays empty, which
// the test checks before it uses the folder.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "evdev-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Gives back the `KeySourceError` message from the constructor, or "(opened)" when the constructor
// succeeds, so each case can compare text.
std::string OpenError(const platform::EvdevOptions& options) {
  FixedClock clock;
  try {
    EvdevKeySource source(clock, options);
  } catch (const platform::KeySourceError& error) {
    return error.what();
  }
  return "(opened)";
}

// Each way it cannot open says what it needs.
TEST(EvdevKeySource, SaysWhatItNeedsWhenItCannotOpen) {
  ScratchDirectory folder;
  ASSERT_FALSE(folder.Path().empty());
  platform::EvdevOptions options;
  options.directory = folder.Path();

  // A full path that does not exist gives the same wording as ENOENT above.
  options.device = folder.Path() + "/event9";
  EXPECT_EQ(OpenError(options),
            "There is no input device at " + options.device + ". Is the key adapter plugged in?");

  // A value that is not a path is looked up by name among the devices in `options.directory`. Here
  // that folder is still empty.
  options.device = "key adapter";
  EXPECT_NE(OpenError(options).find("no input devices"), std::string::npos) << OpenError(options);

  // A device of another name: the ones there are listed.
  std::ofstream(folder.Path() + "/event0") << "";
  // Once the folder holds an `event0` file, a failed name search lists the files it could read.
  EXPECT_NE(OpenError(options).find("No input device is named like \"key adapter\". These can be read:\n  " +
                                    folder.Path() + "/event0"),
            std::string::npos)
      << OpenError(options);

  // Root ignores permission bits, so the mode-0 file would open anyway and the checks below could
  // not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: a file without permissions can still be read";
  ::chmod((folder.Path() + "/event0").c_str(), 0);
  options.device = folder.Path() + "/event0";
  const std::string refused = OpenError(options);
  EXPECT_NE(refused.find("permission denied"), std::string::npos) << refused;
  EXPECT_NE(refused.find("'input' group"), std::string::npos) << refused;
  EXPECT_NE(refused.find("Do not run the trainer as root"), std::string::npos) << refused;
  // Searching by name when the only device cannot be read gives the permission message for the
  // folder's `event*` pattern, not the "no device named" text.
  options.device = "key adapter";
  EXPECT_EQ(OpenError(options), platform::EvdevPermissionMessage(folder.Path() + "/event*"));
}

// A virtual keyboard made through uinput, found by its name and read as
// any key adapter would be: the kernel's own device path, end to end.
TEST(EvdevKeySource, AVirtualKeyboardThroughUinput) {
  // Needs the kernel's uinput module and write access to it; otherwise the test skips rather than
  // fails.
  if (::access("/dev/uinput", F_OK) != 0) {
    GTEST_SKIP() << "this machine has no /dev/uinput: the device path is tested only through a pipe";
  }
  const int uinput = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (uinput < 0) {
    const std::error_code error(errno, std::generic_category());
    GTEST_SKIP() << "/dev/uinput cannot be opened here (" << error.message() << ")";
  }
  ::ioctl(uinput, UI_SET_EVBIT, EV_KEY);
  ::ioctl(uinput, UI_SET_KEYBIT, KEY_LEFTCTRL);
  ::ioctl(uinput, UI_SET_KEYBIT, KEY_RIGHTCTRL);
  // The name set here is what `options.device` searches for below.
  uinput_setup setup{};
  setup.id.bustype = BUS_USB;
  std::strncpy(setup.name, "morse-trainer test key", UINPUT_MAX_NAME_SIZE - 1);
  ASSERT_EQ(::ioctl(uinput, UI_DEV_SETUP, &setup), 0);
  ASSERT_EQ(::ioctl(uinput, UI_DEV_CREATE), 0);

  FixedClock clock;
  platform::EvdevOptions options;
  options.device = "morse-trainer test key";
  std::optional<EvdevKeySource> source;
  // The device node appears when udev has made it.
  for (int tries = 0; tries < 100 && !source; ++tries) {
    try {
      source.emplace(clock, options);
    } catch (const platform::KeySourceError& error) {
      // Only the last of the 100 tries, about 2 s in all, reports a failure. Earlier failures just
      // wait 20 ms and try again.
      if (tries == 99) ADD_FAILURE() << error.what();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (source) {
    // Writing to the uinput descriptor injects these records. The kernel then passes them to
    // readers of the new device node with its own timestamps.
    const std::string records = Bytes({Key(KEY_LEFTCTRL, 1), Report(), Key(KEY_LEFTCTRL, 0), Report()});
    ASSERT_EQ(::write(uinput, records.data(), records.size()), static_cast<ssize_t>(records.size()));
    std::vector<KeyInputEvent> events;
    // Polls for up to about 2 s until both the press and the release have been read.
    for (int tries = 0; tries < 100 && events.size() < 2; ++tries) {
      pollfd fd{source->WaitFd(), POLLIN, 0};
      ::poll(&fd, 1, 20);
      for (auto& event : source->Read()) events.push_back(std::move(event));
    }
    ASSERT_EQ(events.size(), 2U);
    const auto* down = std::get_if<ContactEvent>(&events[0]);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->contact, Contact::kDit);
    EXPECT_TRUE(down->down);
    // The kernel's time, on the monotonic clock: close to now, not 1970.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Five seconds of slack, against stamps that might instead count from the epoch.
    EXPECT_NEAR(down->at.count(), static_cast<double>(now.tv_sec), 5);
    const auto* up = std::get_if<ContactEvent>(&events[1]);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->contact, Contact::kDit);
    EXPECT_FALSE(up->down);
    EXPECT_GE(up->at, down->at);
  }
  ::ioctl(uinput, UI_DEV_DESTROY);
  ::close(uinput);
  // After `UI_DEV_DESTROY`, the node goes away and reading it ends. The source should then give
  // exactly one `SourceEnded` and no contacts.
  if (source) {
    // The device is gone: the source says so.
    std::vector<KeyInputEvent> events;
    for (int tries = 0; tries < 100 && events.empty(); ++tries) {
      pollfd fd{source->WaitFd(), POLLIN, 0};
      ::poll(&fd, 1, 20);
      events = source->Read();
    }
    ASSERT_EQ(events.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<SourceEnded>(events[0]));
  }
}

}  // namespace
