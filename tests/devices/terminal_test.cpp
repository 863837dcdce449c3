/*
 * Tests AskToFit, which takes a terminal's size and, when that is short of 25 rows by 80 columns,
 * writes a resize request and follows resize events until the size fits or none is waiting. Two
 * pipes stand in for the terminal and the resize signal. Each case writes one byte per queued
 * resize, and the callback consumes one byte and returns the next size. Each case checks the bytes
 * written to the terminal, the final size, and how many resize events were taken.
 */
#include "devices/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace {

using platform::TerminalSize;

// A pipe whose ends close with it; the read end never blocks.
class Pipe {
 public:
  Pipe() {
    // Only the read end is non-blocking, so Drain stops once the pipe is empty instead of waiting
    // for more bytes.
    if (::pipe(ends_.data()) == 0) ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    for (const int end : ends_) {
      if (end >= 0) ::close(end);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return ends_[0]; }
  int Write() const { return ends_[1]; }
  std::string Drain() const {
    std::string bytes;
    std::array<char, 64> piece{};
    // The loop stops when read returns 0 or fails with EAGAIN on the empty non-blocking pipe.
    for (ssize_t n = 0; (n = ::read(ends_[0], piece.data(), piece.size())) > 0;) {
      bytes.append(piece.data(), static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  std::array<int, 2> ends_{-1, -1};
};

// The terminal's answers are resize events already waiting, each giving the
// next size; no case waits, so a terminal that stays short ends the wait at
// once (no patience).
TEST(AskToFit, AsksAShortTerminalToGrowAndFollowsItsResizes) {
  struct Case {
    const char* name;
    TerminalSize start;
    std::vector<TerminalSize> resizes;
    std::string asked;
    TerminalSize result;
    std::size_t taken;  // resize events taken
  };
  // The request is the xterm resize sequence for 25 rows and 80 columns. In "grows in two steps",
  // 25x80 already fits, so the queued 30x90 is never taken and the count is 2.
  const Case cases[] = {
      {"fits: asked nothing", {25, 80}, {}, "", {25, 80}, 0},
      {"a row short, grows at once", {24, 80}, {{25, 80}}, "\x1b[8;25;80t", {25, 80}, 1},
      {"grows in two steps", {20, 60}, {{20, 80}, {25, 80}, {30, 90}}, "\x1b[8;25;80t", {25, 80}, 2},
      {"ignores the request (tmux): the notice follows", {24, 80}, {}, "\x1b[8;25;80t", {24, 80}, 0},
      {"grows but not enough (a full screen)", {20, 60}, {{24, 80}}, "\x1b[8;25;80t", {24, 80}, 1},
  };
  for (const Case& c : cases) {
    Pipe terminal;
    Pipe resizes;
    ASSERT_GE(resizes.Write(), 0);
    for (std::size_t i = 0; i < c.resizes.size(); ++i) ASSERT_EQ(::write(resizes.Write(), "x", 1), 1);
    std::size_t taken = 0;
    const TerminalSize result = platform::AskToFit(
        terminal.Write(), resizes.Read(), c.start,
        [&] {
          char byte = 0;
          // Fails if AskToFit calls the callback without a byte waiting, which ties each size it
          // takes to a signaled event.
          EXPECT_EQ(::read(resizes.Read(), &byte, 1), 1) << c.name << ": taken without an event";
          return c.resizes.at(taken++);
        },
        std::chrono::milliseconds(0));
    EXPECT_EQ(terminal.Drain(), c.asked) << c.name;
    EXPECT_EQ(result.rows, c.result.rows) << c.name;
    EXPECT_EQ(result.cols, c.result.cols) << c.name;
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

}  // namespace
