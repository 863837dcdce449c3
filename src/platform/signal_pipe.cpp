#include "platform/signal_pipe.h"

#include <fcntl.h>
#include <pthread.h>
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
  std::array<std::atomic<bool>, NSIG> held{};
} writeEnds;
std::array<struct sigaction, NSIG> previous{};

extern "C" void WriteToPipe(int signalNumber) {
  const int savedErrno = errno;
  const int fd = writeEnds.ends[static_cast<std::size_t>(signalNumber)].load();
  // The byte names the signal, for a pipe that several share.
  const auto byte = static_cast<char>(signalNumber);
  if (fd >= 0 && write(fd, &byte, 1) < 0) {
    // A full pipe is readable already: the byte is not needed.
  }
  errno = savedErrno;
  if (writeEnds.held[static_cast<std::size_t>(signalNumber)].load()) return;
  const struct sigaction& before = previous[static_cast<std::size_t>(signalNumber)];
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signalNumber);
  }
}

}  // namespace

SignalPipe::SignalPipe(int signalNumber) : SignalPipe({signalNumber}) {}

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers)
    : SignalPipe(signalNumbers, Earlier::kRuns) {}

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, Earlier earlier) : signals_(signalNumbers) {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  for (const int signal : signals_) {
    const auto index = static_cast<std::size_t>(signal);
    writeEnds.ends[index] = writeEnd_;
    writeEnds.held[index] = earlier == Earlier::kHeld;
    struct sigaction action {};
    action.sa_handler = WriteToPipe;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read is interrupted, so a library that waits
    // for input (the terminal's) sees its own handler's work at once.
    sigaction(signal, &action, &previous[index]);
  }
}

SignalPipe::~SignalPipe() {
  Restore();
  close(writeEnd_);
  close(readEnd_);
}

void SignalPipe::Restore() {
  for (const int signal : signals_) {
    const auto index = static_cast<std::size_t>(signal);
    sigaction(signal, &previous[index], nullptr);
    writeEnds.ends[index] = -1;
    writeEnds.held[index] = false;
  }
  signals_.clear();
}

int SignalPipe::GiveBack() {
  // Blocked while the handling changes hands, a signal waits for the old
  // handling rather than reaching a pipe no one reads any more.
  sigset_t changing;
  sigset_t before;
  sigemptyset(&changing);
  for (const int signal : signals_) sigaddset(&changing, signal);
  pthread_sigmask(SIG_BLOCK, &changing, &before);
  const int first = Take();
  Restore();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return first;
}

int SignalPipe::Take() {
  int first = 0;
  char bytes[64];
  while (read(readEnd_, bytes, sizeof(bytes)) > 0) {
    if (first == 0) first = static_cast<unsigned char>(bytes[0]);
  }
  return first;
}

}  // namespace platform
