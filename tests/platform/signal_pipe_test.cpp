#include "platform/signal_pipe.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace platform {
namespace {

bool Readable(int fd) {
  pollfd poller{fd, POLLIN, 0};
  return poll(&poller, 1, 0) == 1 && (poller.revents & POLLIN) != 0;
}

volatile std::sig_atomic_t earlierHandlerRuns = 0;
void EarlierHandler(int /*signal*/) { earlierHandlerRuns = earlierHandlerRuns + 1; }

TEST(SignalPipe, ASignalMakesTheDescriptorReadableUntilDrained) {
  SignalPipe pipe(SIGUSR1);
  EXPECT_FALSE(Readable(pipe.Fd()));
  std::raise(SIGUSR1);  // the default action would end the test
  std::raise(SIGUSR1);
  EXPECT_TRUE(Readable(pipe.Fd()));
  EXPECT_TRUE(pipe.Drain());
  EXPECT_FALSE(Readable(pipe.Fd()));
  EXPECT_FALSE(pipe.Drain());
}

TEST(SignalPipe, SeveralSignalsShareOneDescriptorAndTheFirstIsNamed) {
  SignalPipe pipe({SIGUSR1, SIGUSR2});
  EXPECT_EQ(pipe.Take(), 0);
  std::raise(SIGUSR2);
  std::raise(SIGUSR1);
  EXPECT_TRUE(Readable(pipe.Fd()));
  EXPECT_EQ(pipe.Take(), SIGUSR2);
  EXPECT_FALSE(Readable(pipe.Fd()));
  std::raise(SIGUSR1);
  EXPECT_EQ(pipe.Take(), SIGUSR1);
}

TEST(SignalPipe, AHandlerAlreadyInstalledStillRunsAndComesBackAfterwards) {
  struct sigaction earlier {};
  earlier.sa_handler = EarlierHandler;
  sigemptyset(&earlier.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGUSR2, &earlier, &saved), 0);
  earlierHandlerRuns = 0;
  {
    SignalPipe pipe(SIGUSR2);
    std::raise(SIGUSR2);
    EXPECT_TRUE(pipe.Drain());
    EXPECT_EQ(earlierHandlerRuns, 1);
  }
  struct sigaction now {};
  sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &EarlierHandler);
  std::raise(SIGUSR2);
  EXPECT_EQ(earlierHandlerRuns, 2);
  sigaction(SIGUSR2, &saved, nullptr);
}

// Held, the earlier handler (one that would end the program) waits until the
// pipe is given back, and learns of nothing that came before.
TEST(SignalPipe, AHeldHandlerRunsOnlyAfterThePipeIsGivenBack) {
  struct sigaction earlier {};
  earlier.sa_handler = EarlierHandler;
  sigemptyset(&earlier.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGUSR1, &earlier, &saved), 0);
  earlierHandlerRuns = 0;
  {
    SignalPipe pipe({SIGUSR1, SIGUSR2}, SignalPipe::Earlier::kHeld);
    std::raise(SIGUSR1);
    EXPECT_EQ(earlierHandlerRuns, 0);
    EXPECT_EQ(pipe.GiveBack(), SIGUSR1);
    struct sigaction now {};
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &EarlierHandler);
    std::raise(SIGUSR1);
    EXPECT_EQ(earlierHandlerRuns, 1);
    EXPECT_EQ(pipe.GiveBack(), 0);
  }
  {
    SignalPipe pipe({SIGUSR1}, SignalPipe::Earlier::kHeld);
    EXPECT_EQ(pipe.GiveBack(), 0);
  }
  EXPECT_EQ(earlierHandlerRuns, 1);
  sigaction(SIGUSR1, &saved, nullptr);
}

}  // namespace
}  // namespace platform
