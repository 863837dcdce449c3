#pragma once
#include <string>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, local time (the PC's TIMER).
  virtual double SecondsSinceMidnight() = 0;
  // Seconds from an arbitrary start that never jumps back; for elapsed times
  // (a test may run across midnight).
  virtual double MonotonicSeconds() = 0;
  // Today's date as "MM-DD-YYYY" and the time as "HH:MM:SS".
  virtual std::string DateText() = 0;
  virtual std::string TimeText() = 0;
};

}  // namespace platform
