/*
 * Push, on the source's thread, appends events under mutex_ and writes one byte to a non-blocking
 * pipe. Take, on the drill's thread, drains the pipe and then swaps the queue out under the same
 * lock.
 */
#include "devices/waking_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

namespace platform {

WakingQueue::WakingQueue(std::string_view watching) {
  std::array<int, 2> ends{};
  // Non-blocking, so a full pipe never stalls Push and Take's drain stops once the pipe is empty.
  if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    throw KeySourceError("No pipe could be made to watch " + std::string(watching) +
                         " (too many open files?).");
  }
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
}

WakingQueue::~WakingQueue() {
  ::close(readEnd_);
  ::close(writeEnd_);
}

void WakingQueue::Push(std::vector<KeyInputEvent> events) {
  const std::lock_guard lock(mutex_);
  for (KeyInputEvent& event : events) queued_.push_back(std::move(event));
  const char byte = 1;
  // A full pipe already says that events wait.
  [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
}

std::vector<KeyInputEvent> WakingQueue::Take() {
  std::array<char, 64> bytes{};
  // Draining before locking means a Push landing in between leaves at most a spare byte and a
  // later empty Take, never events without a byte.
  while (::read(readEnd_, bytes.data(), bytes.size()) > 0) {
  }
  const std::lock_guard lock(mutex_);
  return std::exchange(queued_, {});
}

}  // namespace platform
