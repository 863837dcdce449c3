#include "platform/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace platform {
namespace {

// A handler reaches only static storage: the write end and the handling it
// replaced, per signal.
struct WriteEnds {
  WriteEnds() {
    for (std::atomic<int>& end : ends) end = -1;
  }
  std::array<std::atomic<int>, NSIG> ends;
} writeEnds;
std::array<struct sigaction, NSIG> previous{};

extern "C" void WriteToPipe(int signalNumber) {
  const int savedErrno = errno;
  const int fd = writeEnds.ends[static_cast<std::size_t>(signalNumber)].load();
  const char byte = 1;
  if (fd >= 0 && write(fd, &byte, 1) < 0) {
    // A full pipe is readable already: the byte is not needed.
  }
  errno = savedErrno;
  const struct sigaction& before = previous[static_cast<std::size_t>(signalNumber)];
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signalNumber);
  }
}

}  // namespace

SignalPipe::SignalPipe(int signalNumber) : signal_(signalNumber) {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  readEnd_ = ends[0];
  const auto index = static_cast<std::size_t>(signal_);
  writeEnds.ends[index] = ends[1];
  struct sigaction action {};
  action.sa_handler = WriteToPipe;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read is interrupted, so a library that waits
  // for input (the terminal's) sees its own handler's work at once.
  sigaction(signal_, &action, &previous[index]);
}

SignalPipe::~SignalPipe() {
  const auto index = static_cast<std::size_t>(signal_);
  sigaction(signal_, &previous[index], nullptr);
  close(writeEnds.ends[index].exchange(-1));
  close(readEnd_);
}

bool SignalPipe::Drain() {
  bool came = false;
  char bytes[64];
  while (read(readEnd_, bytes, sizeof(bytes)) > 0) came = true;
  return came;
}

}  // namespace platform
