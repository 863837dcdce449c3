/*
 * Checks SignalPipe, which turns signals into a readable descriptor: raising a watched signal
 * makes Fd() readable until Drain() or Take() empties it, several signals can share one pipe, and
 * a handler already installed either runs alongside or, held, waits until GiveBack(). The helpers
 * poll without waiting and install a counting handler for one signal, putting the saved action
 * back when they go out of scope.
 */
#include "platform/signal_pipe.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace platform {
namespace {

bool Readable(int fd) {
  // A zero timeout makes poll return at once, so this reports only what is already pending and
  // never blocks the test.
  pollfd poller{fd, POLLIN, 0};
  return poll(&poller, 1, 0) == 1 && (poller.revents & POLLIN) != 0;
}

// A volatile sig_atomic_t is the type a signal handler may write and ordinary code then read.
volatile std::sig_atomic_t earlierHandlerRuns = 0;
void EarlierHandler(int /*signal*/) { earlierHandlerRuns = earlierHandlerRuns + 1; }

// EarlierHandler installed for a signal while it lives, as a library's own.
class EarlierHandling {
 public:
  explicit EarlierHandling(int signal) : signal_(signal) {
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    // The action in place before is kept in saved_ for the destructor; the counter is zeroed after
    // installing, so each test counts from nothing.
    sigaction(signal_, &earlier, &saved_);
    earlierHandlerRuns = 0;
  }
  ~EarlierHandling() { sigaction(signal_, &saved_, nullptr); }
  EarlierHandling(const EarlierHandling&) = delete;
  EarlierHandling& operator=(const EarlierHandling&) = delete;

  bool Installed() const {
    struct sigaction now {};
    sigaction(signal_, nullptr, &now);
    // False once any other handler, the pipe's own included, is in place.
    return now.sa_handler == &EarlierHandler;
  }

 private:
  int signal_;
  struct sigaction saved_ {};
};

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
  // Two signals leave one readable state; Take names SIGUSR2, the first raised, and empties the
  // pipe, so SIGUSR1 is not reported on its own.
  EXPECT_EQ(pipe.Take(), SIGUSR2);
  EXPECT_FALSE(Readable(pipe.Fd()));
  std::raise(SIGUSR1);
  EXPECT_EQ(pipe.Take(), SIGUSR1);
}

TEST(SignalPipe, AHandlerAlreadyInstalledStillRunsAndComesBackAfterwards) {
  const EarlierHandling earlier(SIGUSR2);
  {
    SignalPipe pipe(SIGUSR2);
    std::raise(SIGUSR2);
    EXPECT_TRUE(pipe.Drain());
    EXPECT_EQ(earlierHandlerRuns, 1);
  }
  EXPECT_TRUE(earlier.Installed());
  std::raise(SIGUSR2);
  EXPECT_EQ(earlierHandlerRuns, 2);
}

// Held, the earlier handler (one that would end the program) waits until the
// pipe is given back, and learns of nothing that came before.
TEST(SignalPipe, AHeldHandlerRunsOnlyAfterThePipeIsGivenBack) {
  const EarlierHandling earlier(SIGUSR1);
  {
    SignalPipe pipe({SIGUSR1, SIGUSR2}, SignalPipe::Earlier::kHeld);
    std::raise(SIGUSR1);
    EXPECT_EQ(earlierHandlerRuns, 0);
    EXPECT_EQ(pipe.GiveBack(), SIGUSR1);
    EXPECT_TRUE(earlier.Installed());
    std::raise(SIGUSR1);
    EXPECT_EQ(earlierHandlerRuns, 1);
    // Nothing arrived after the first GiveBack, so a second one has nothing to name and returns 0.
    EXPECT_EQ(pipe.GiveBack(), 0);
  }
  {
    SignalPipe pipe({SIGUSR1}, SignalPipe::Earlier::kHeld);
    EXPECT_EQ(pipe.GiveBack(), 0);
  }
  EXPECT_EQ(earlierHandlerRuns, 1);
}

}  // namespace
}  // namespace platform
