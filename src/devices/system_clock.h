#pragma once
// The real clock: local time of day and a monotonic clock for elapsed times.

#include <ctime>
#include <string>

#include "platform/clock.h"

namespace platform {

class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override;
  double MonotonicSeconds() override;
  std::string DateText() override;
  std::string TimeText() override;
};

// "MM-DD-YYYY" and "HH:MM:SS" of a broken-down local time.
std::string FormatDate(const std::tm& time);
std::string FormatTime(const std::tm& time);

}  // namespace platform
