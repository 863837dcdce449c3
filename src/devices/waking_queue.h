#pragma once
// Key events a source's own thread hands to the drill's thread: queued under
// a lock, with a pipe that is readable while any wait, so the drill's poll()
// wakes for them without looking at intervals.

#include <mutex>
#include <string_view>
#include <vector>

#include "platform/key_source.h"

namespace platform {

class WakingQueue {
 public:
  // Throws KeySourceError naming what the source watches when no pipe can
  // be made.
  explicit WakingQueue(std::string_view watching);
  ~WakingQueue();
  WakingQueue(const WakingQueue&) = delete;
  WakingQueue& operator=(const WakingQueue&) = delete;

  // Readable when events wait.
  int Fd() const { return readEnd_; }
  // From the source's thread: the events, oldest first, and the wake. None
  // still wakes the reader (a source whose time moved on).
  void Push(std::vector<KeyInputEvent> events);
  // From the drill's thread: what waits, the wake taken with it.
  std::vector<KeyInputEvent> Take();

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::mutex mutex_;  // guards queued_
  std::vector<KeyInputEvent> queued_;
};

}  // namespace platform
