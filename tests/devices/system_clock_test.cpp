/*
 * Checks the system clock's text and numbers. FormatDate and FormatTime turn fixed std::tm values
 * into MM-DD-YYYY and HH:MM:SS, SecondsSinceMidnight must agree with TimeText read straight after
 * it, and MonotonicSeconds must not decrease over 1000 readings.
 */
#include "devices/system_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SystemClock, DateAndTimeTexts) {
  const struct {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  } cases[] = {
      {2026, 12, 12, 17, 5, 9, "12-12-2026", "17:05:09"},
      {1999, 1, 1, 0, 0, 0, "01-01-1999", "00:00:00"},
      {2000, 2, 29, 23, 59, 59, "02-29-2000", "23:59:59"},
  };
  for (const auto& c : cases) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0.
    time.tm_year = c.year - 1900;
    time.tm_mon = c.month - 1;
    time.tm_mday = c.day;
    time.tm_hour = c.hour;
    time.tm_min = c.minute;
    time.tm_sec = c.second;
    EXPECT_EQ(platform::FormatDate(time), c.date);
    EXPECT_EQ(platform::FormatTime(time), c.time);
  }
}

TEST(SystemClock, TimeOfDayAgreesWithTheTimeText) {
  platform::SystemClock clock;
  const double seconds = clock.SecondsSinceMidnight();
  const std::string text = clock.TimeText();
  ASSERT_EQ(text.size(), 8u);
  // "17:05:09" parses to 17*3600 + 5*60 + 9 = 61509 seconds.
  const double fromText = std::stoi(text.substr(0, 2)) * 3600.0 + std::stoi(text.substr(3, 2)) * 60.0 +
                          std::stoi(text.substr(6, 2));
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
  // Read a moment apart, possibly across midnight.
  const double apart = std::fmod(fromText - std::floor(seconds) + 86400.0, 86400.0);
  EXPECT_LE(apart, 1.0);
  EXPECT_EQ(clock.DateText().size(), 10u);
}

TEST(SystemClock, MonotonicTimeNeverGoesBack) {
  platform::SystemClock clock;
  double last = clock.MonotonicSeconds();
  for (int i = 0; i < 1000; ++i) {
    const double now = clock.MonotonicSeconds();
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
