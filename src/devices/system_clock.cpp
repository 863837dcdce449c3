/*
 * Provides the Clock from the system. The time of day and the date text come from CLOCK_REALTIME
 * broken down by localtime_r. Elapsed seconds come from CLOCK_MONOTONIC, which does not follow
 * changes to the wall clock. The text helpers print fixed-width fields from any broken-down time.
 */
#include "devices/system_clock.h"

#include <cstdio>

namespace platform {
namespace {

std::tm LocalNow(long* nanoseconds = nullptr) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // The seconds are broken down in the local time zone; the nanoseconds are passed through
  // unchanged for sub-second precision.
  if (nanoseconds != nullptr) *nanoseconds = now.tv_nsec;
  return local;
}

}  // namespace

double SystemClock::SecondsSinceMidnight() {
  long nanoseconds = 0;
  const std::tm local = LocalNow(&nanoseconds);
  // For example, 13:05:07 plus 250000000 ns gives 46800 + 300 + 7 + 0.25 = 47107.25.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(nanoseconds) / 1e9;
}

double SystemClock::MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string SystemClock::DateText() { return FormatDate(LocalNow()); }
std::string SystemClock::TimeText() { return FormatTime(LocalNow()); }

std::string FormatDate(const std::tm& time) {
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, so tm_mon 0 prints as "01".
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900);
  return text;
}

std::string FormatTime(const std::tm& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

}  // namespace platform
