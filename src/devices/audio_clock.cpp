/*
 * Provides the real steady clock behind the AudioClock interface, and a pthread mutex with
 * priority inheritance for the engine's lock.
 */
#include "devices/audio_clock.h"

namespace platform {
namespace {

class SteadyClock : public AudioClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }

  bool WaitUntil(std::condition_variable_any& wake, Lock& lock, TimePoint due,
                 const std::function<bool()>& done) override {
    // TimePoint::max() means no limit: the wait is on done alone, which returns only once done
    // holds.
    if (due == TimePoint::max()) {
      wake.wait(lock, done);
      return true;
    }
    return wake.wait_until(lock, due, done);
  }
};

}  // namespace

InheritingMutex::InheritingMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}

InheritingMutex::~InheritingMutex() { pthread_mutex_destroy(&mutex_); }

void InheritingMutex::lock() { pthread_mutex_lock(&mutex_); }

void InheritingMutex::unlock() { pthread_mutex_unlock(&mutex_); }

AudioClock& SteadyAudioClock() {
  // One instance serves the whole program, built on the first call.
  static SteadyClock clock;
  return clock;
}

}  // namespace platform
