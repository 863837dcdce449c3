#pragma once
// The time the audio engine and the silent sink go by, and the lock the
// engine's threads share. The clock is passed in, so the engine's tests run
// it by hand: a fake clock's advance wakes the writer's timed waits as the
// real time would, and nothing in them sleeps.

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

// A mutex with priority inheritance: a caller of normal priority that is
// preempted while holding it lends the real-time writer's priority until it
// lets go, so the writer is never held up behind the busy machine.
class InheritingMutex {
 public:
  InheritingMutex();
  ~InheritingMutex();
  InheritingMutex(const InheritingMutex&) = delete;
  InheritingMutex& operator=(const InheritingMutex&) = delete;
  // Lower case: std::lock_guard and std::unique_lock call these names.
  void lock();    // NOLINT(readability-identifier-naming)
  void unlock();  // NOLINT(readability-identifier-naming)

 private:
  pthread_mutex_t mutex_;
};

class AudioClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Lock = std::unique_lock<InheritingMutex>;

  virtual ~AudioClock() = default;
  virtual TimePoint Now() = 0;
  // Waits on `wake` (with `lock` held on entry and on return) until `done`
  // holds or the clock reaches `due` (TimePoint::max(): no limit); returns
  // done(), as condition_variable_any::wait_until does.
  virtual bool WaitUntil(std::condition_variable_any& wake, Lock& lock, TimePoint due,
                         const std::function<bool()>& done) = 0;
};

// std::chrono::steady_clock, for everything but the tests.
AudioClock& SteadyAudioClock();

}  // namespace platform
