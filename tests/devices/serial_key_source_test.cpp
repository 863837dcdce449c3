// The serial key through a fake of its one boundary, the modem lines: a
// pseudo-terminal has none, and this machine no serial port.

#include "devices/serial_key_source.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using platform::Contact;
using platform::ContactEvent;
using platform::KeyInputEvent;
using platform::ModemLineWatch;
using platform::SourceEnded;
using Seconds = std::chrono::duration<double>;

// Always reads 3, so events queued by SerialKeySource's own thread carry Seconds(3).
// ModemLineWatch cases pass their time to Look instead.
class FixedClock : public platform::Clock {
 public:
  double SecondsSinceMidnight() override { return 3; }
  double MonotonicSeconds() override { return 3; }
  std::string DateText() override { return "01-01-2026"; }
  std::string TimeText() override { return "00:00:00"; }
};

// Lines the test sets; -1 is a port that has gone away. Shared with the
// source's thread.
class FakeLines : public platform::ModemLines {
 public:
  explicit FakeLines(std::atomic<int>& lines) : lines_(lines) {}
  std::optional<int> Get() override {
    const int now = lines_.load();
    // A negative value becomes nullopt, which the watch reports as SourceEnded with the port gone
    // away.
    if (now < 0) return std::nullopt;
    return now;
  }

 private:
  std::atomic<int>& lines_;
};

TEST(ModemLineWatch, ChangedLinesBecomeContacts) {
  std::atomic<int> lines{0};
  FakeLines fake(lines);
  // DefaultPaddles puts dit on CTS and dah on DSR, as the Describe text further down spells out.
  ModemLineWatch watch(platform::SerialContactLines::DefaultPaddles());
  const struct {
    int lines;
    std::vector<KeyInputEvent> events;
  } steps[] = {
      {0, {}},
      {TIOCM_CTS, {ContactEvent{Contact::kDit, true, Seconds(1)}}},
      {TIOCM_CTS | TIOCM_DTR | TIOCM_RTS, {}},  // the outputs are no contacts
      {TIOCM_CTS | TIOCM_DSR, {ContactEvent{Contact::kDah, true, Seconds(1)}}},
      {TIOCM_CD | TIOCM_RI,
       {ContactEvent{Contact::kDit, false, Seconds(1)}, ContactEvent{Contact::kDah, false, Seconds(1)}}},
      {TIOCM_CD, {}},
      {-1, {SourceEnded{"the serial port has gone away"}}},
  };
  // Counts the steps so a failing comparison says which one.
  int step = 0;
  for (const auto& s : steps) {
    // Each Look compares the lines with the previous step's. CTS alone presses dit. Adding DTR and
    // RTS changes no contact. Adding DSR presses dah. CD|RI drops both, giving two releases, dit
    // first. CD alone changes nothing, and -1 ends the source.
    lines = s.lines;
    EXPECT_EQ(watch.Look(fake, Seconds(1)), s.events) << "step " << step++;
  }
}

TEST(ModemLineWatch, AContactClosedAtTheStartIsAPress) {
  std::atomic<int> lines{TIOCM_CD};
  FakeLines fake(lines);
  // CD is already asserted on the first Look, and that first look reports it as a straight-key
  // press at the time passed in.
  ModemLineWatch watch(platform::SerialContactLines::StraightOn(TIOCM_CD));
  EXPECT_EQ(watch.Look(fake, Seconds(2)),
            (std::vector<KeyInputEvent>{ContactEvent{Contact::kStraight, true, Seconds(2)}}));
}

TEST(SerialKeySource, LineNamesAndOpenFailures) {
  // Names match regardless of case, "cd" and "dcd" both give TIOCM_CD, and outputs such as DTR and
  // the empty name give nullopt.
  EXPECT_EQ(platform::SerialLine("cts"), TIOCM_CTS);
  EXPECT_EQ(platform::SerialLine("DSR"), TIOCM_DSR);
  EXPECT_EQ(platform::SerialLine("dcd"), TIOCM_CD);
  EXPECT_EQ(platform::SerialLine("cd"), TIOCM_CD);
  EXPECT_EQ(platform::SerialLine("ri"), TIOCM_RI);
  EXPECT_EQ(platform::SerialLine("dtr"), std::nullopt) << "an output, which feeds the contacts";
  EXPECT_EQ(platform::SerialLine(""), std::nullopt);

  const std::string refused = platform::SerialOpenFailure("/dev/ttyUSB0", EACCES);
  // An EACCES refusal must mention the permission, the 'dialout' group and not running as root.
  for (const char* words : {"permission denied", "'dialout' group", "Do not run the trainer as root"}) {
    EXPECT_NE(refused.find(words), std::string::npos) << words;
  }
  EXPECT_NE(platform::SerialOpenFailure("/dev/ttyUSB0", ENOENT).find("Is the USB-serial adapter plugged in?"),
            std::string::npos);
  EXPECT_EQ(platform::SerialOpenFailure("/dev/null", ENOTTY),
            "/dev/null is no serial port: it has no modem lines to read a key from.");
}

// Opening what is not there, or not a serial port, is refused in the same
// words.
TEST(SerialKeySource, RefusesWhatIsNoSerialPort) {
  FixedClock clock;
  // A port that does not exist fails with ENOENT. /dev/null opens but is no terminal, so it fails
  // with ENOTTY. Both must produce SerialOpenFailure's exact text.
  for (const std::string port : {"/dev/ttyNoSuchPort", "/dev/null"}) {
    platform::SerialOptions options;
    options.port = port;
    try {
      platform::SerialKeySource source(clock, options);
      ADD_FAILURE() << port << " opened";
    } catch (const platform::KeySourceError& error) {
      EXPECT_EQ(std::string(error.what()),
                platform::SerialOpenFailure(port, port == "/dev/null" ? ENOTTY : ENOENT));
    }
  }
}

// The source's own thread watches the lines and wakes the reader.
std::vector<KeyInputEvent> ReadEvents(platform::KeySource& source, std::size_t count) {
  std::vector<KeyInputEvent> events;
  // At most 500 polls of 10 ms each. The poll's result is ignored because Read is called after
  // every wait anyway.
  for (int tries = 0; tries < 500 && events.size() < count; ++tries) {
    pollfd fd{source.WaitFd(), POLLIN, 0};
    ::poll(&fd, 1, 10);
    for (auto& event : source.Read()) events.push_back(std::move(event));
  }
  return events;
}

TEST(SerialKeySource, TheWatchingThreadQueuesWhatChanged) {
  std::atomic<int> lines{0};
  FixedClock clock;
  // The fake lines are injected, and the port name only feeds Describe.
  platform::SerialKeySource source(clock, std::make_unique<FakeLines>(lines), "/dev/ttyUSB0",
                                   platform::SerialContactLines::StraightOn(TIOCM_DSR),
                                   std::chrono::microseconds(500));
  EXPECT_EQ(source.Describe(), "a straight key on DSR of /dev/ttyUSB0");
  // The source's own thread sees DSR set and queues a press stamped 3 by the FixedClock.
  lines = TIOCM_DSR;
  EXPECT_EQ(ReadEvents(source, 1),
            (std::vector<KeyInputEvent>{ContactEvent{Contact::kStraight, true, Seconds(3)}}));
  lines = 0;
  EXPECT_EQ(ReadEvents(source, 1),
            (std::vector<KeyInputEvent>{ContactEvent{Contact::kStraight, false, Seconds(3)}}));
  // The fake then returns nullopt, and the watching thread queues a single SourceEnded.
  lines = -1;
  const std::vector<KeyInputEvent> events = ReadEvents(source, 1);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_TRUE(std::holds_alternative<SourceEnded>(events[0]));
}

TEST(SerialKeySource, DescribesPaddles) {
  std::atomic<int> lines{0};
  FixedClock clock;
  const platform::SerialKeySource source(clock, std::make_unique<FakeLines>(lines), "/dev/ttyACM0",
                                         platform::SerialContactLines::DefaultPaddles(),
                                         std::chrono::microseconds(500));
  // Paddles are described as "dit on CTS, dah on DSR" followed by the port name.
  EXPECT_EQ(source.Describe(), "paddles: dit on CTS, dah on DSR of /dev/ttyACM0");
}

}  // namespace
