// The terminal as a key, end to end through a pseudo-terminal: the test
// plays the terminal on the master side, answering the query and sending the
// protocol's key reports, and the source reads the other side as it reads
// the real terminal.

#include "devices/terminal_key_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::Contact;
using platform::ContactEvent;
using platform::KeyInputEvent;
using platform::SourceEnded;
using platform::TypedKey;
using std::chrono::milliseconds;

class FixedClock : public platform::Clock {
 public:
  double SecondsSinceMidnight() override { return now; }
  double MonotonicSeconds() override { return now; }
  std::string DateText() override { return "01-01-2026"; }
  std::string TimeText() override { return "00:00:00"; }
  double now = 100;
};

// A pseudo-terminal in raw mode, as the trainer's screen leaves it.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);  // NOLINT(concurrency-mt-unsafe): one thread
    if (name == nullptr) return;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &raw) == 0) {
      ::cfmakeraw(&raw);
      ::tcsetattr(slave_, TCSANOW, &raw);
    }
  }
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Ok() const { return master_ >= 0 && slave_ >= 0; }
  int Slave() const { return slave_; }
  // What the terminal sends.
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote to the terminal so far.
  std::string Received() const {
    std::string bytes;
    std::array<char, 256> piece{};
    pollfd fd{master_, POLLIN, 0};
    while (::poll(&fd, 1, 50) == 1 && (fd.revents & POLLIN) != 0) {
      const ssize_t n = ::read(master_, piece.data(), piece.size());
      if (n <= 0) break;
      bytes.append(piece.data(), static_cast<std::size_t>(n));
    }
    return bytes;
  }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

platform::TerminalKeyOptions On(const Pty& pty, milliseconds patience = milliseconds(2000)) {
  platform::TerminalKeyOptions options;
  options.inFd = options.outFd = pty.Slave();
  options.patience = patience;
  return options;
}

// Reads until `count` events came or a generous time passed; the pty hands
// bytes over at once, so this only waits on a busy machine.
std::vector<KeyInputEvent> ReadEvents(platform::KeySource& source, std::size_t count) {
  std::vector<KeyInputEvent> events;
  for (int tries = 0; tries < 200 && events.size() < count; ++tries) {
    pollfd fd{source.WaitFd(), POLLIN, 0};
    ::poll(&fd, 1, 10);
    for (auto& event : source.Read()) events.push_back(std::move(event));
  }
  return events;
}

// The answers a terminal that speaks the protocol gives to the query.
constexpr const char* kSpeaks = "\x1b[?0u\x1b[?62;22c";

TEST(TerminalKeySource, PushesTheProtocolAndReadsPaddles) {
  Pty pty;
  ASSERT_TRUE(pty.Ok());
  FixedClock clock;
  // The answers wait in the pty before the query is even sent, as a fast
  // terminal's would; a key typed just before them comes out first.
  pty.Send(std::string("x") + kSpeaks);
  {
    platform::TerminalKeySource source(clock, On(pty));
    EXPECT_EQ(pty.Received(), "\x1b[?u\x1b[c\x1b[>11u");
    EXPECT_EQ(source.Describe(), "paddles: dit on Left Ctrl or [, dah on Right Ctrl or ] (the terminal)");

    clock.now = 100.25;
    // A paddle's press, its repeat, then a report split between two writes.
    pty.Send("\x1b[57442;5u\x1b[57442;5:2u\x1b[5744");
    std::vector<KeyInputEvent> events = ReadEvents(source, 2);
    pty.Send("2;1:3u\x1b[93;1:1u\x1b[93;1:3u\x1b[27u\x1b[27;1:3u");
    for (auto& event : ReadEvents(source, 4)) events.push_back(std::move(event));
    const std::chrono::duration<double> at(100.25);
    EXPECT_EQ(events, (std::vector<KeyInputEvent>{
                          TypedKey{platform::Key('x')},
                          ContactEvent{Contact::kDit, true, at},
                          ContactEvent{Contact::kDit, false, at},
                          ContactEvent{Contact::kDah, true, at},
                          ContactEvent{Contact::kDah, false, at},
                          TypedKey{platform::Key('\x1b')},
                      }));
    // The answer to the request behind the pop, and a release that was on
    // its way: both taken by the source, not left for the screen.
    pty.Send("\x1b[57448;1:3u\x1b[?62;22c");
  }
  EXPECT_EQ(pty.Received(), "\x1b[<u\x1b[c");
  pollfd fd{pty.Slave(), POLLIN, 0};
  EXPECT_EQ(::poll(&fd, 1, 0), 0) << "protocol bytes left for the trainer's key reading";
}

TEST(TerminalKeySource, AStraightKeyOnAChosenKey) {
  Pty pty;
  ASSERT_TRUE(pty.Ok());
  FixedClock clock;
  pty.Send(kSpeaks);
  platform::TerminalKeyOptions options = On(pty);
  options.contacts = platform::TerminalContactKeys::StraightOn(' ');
  platform::TerminalKeySource source(clock, options);
  EXPECT_EQ(source.Describe(), "a straight key on Space (the terminal)");
  pty.Send("\x1b[32u\x1b[57442;5u\x1b[32;1:3u");
  const std::chrono::duration<double> at(100);
  EXPECT_EQ(ReadEvents(source, 2), (std::vector<KeyInputEvent>{ContactEvent{Contact::kStraight, true, at},
                                                               ContactEvent{Contact::kStraight, false, at}}));
  pty.Send(kSpeaks);  // for the close
}

// A terminal that answers the device attributes but not the protocol's
// query, and one that answers nothing at all, are refused with the words
// that say what else to try.
TEST(TerminalKeySource, ATerminalWithoutReleasesIsRefusedWithAlternatives) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"answers only the device attributes", "\x1b[?1;2c"},
      {"answers nothing", ""},
  };
  for (const auto& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    FixedClock clock;
    pty.Send(c.answer);
    try {
      platform::TerminalKeySource source(clock, On(pty, milliseconds(100)));
      ADD_FAILURE() << c.name << ": opened";
    } catch (const platform::KeySourceError& error) {
      EXPECT_EQ(std::string(error.what()), platform::TerminalCannotKeyMessage()) << c.name;
    }
    EXPECT_EQ(pty.Received(), "\x1b[?u\x1b[c") << c.name << ": nothing pushed";
  }
  EXPECT_NE(platform::TerminalCannotKeyMessage().find("input device"), std::string::npos);
}

TEST(TerminalKeySource, ATerminalThatGoesAwayEndsTheSource) {
  Pty pty;
  ASSERT_TRUE(pty.Ok());
  FixedClock clock;
  pty.Send(kSpeaks);
  platform::TerminalKeySource source(clock, On(pty));
  pty.Send("\x1b[57442;5u");
  EXPECT_EQ(
      ReadEvents(source, 1),
      (std::vector<KeyInputEvent>{ContactEvent{Contact::kDit, true, std::chrono::duration<double>(100)}}));
  pty.CloseMaster();
  const std::vector<KeyInputEvent> events = ReadEvents(source, 1);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_TRUE(std::holds_alternative<SourceEnded>(events[0]));
  EXPECT_TRUE(source.Read().empty()) << "nothing after the end";
}

}  // namespace
