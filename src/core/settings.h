#pragma once
// The trainer's settings and the timing values derived from them.

#include <string>

namespace core {

struct Settings {
  int wpm = 30;                // words per minute, 5..40
  int frequency = 550;         // tone pitch in cycles per second, 300..999
  std::string video = "OFF";   // "ON " or "OFF": code bars while sending
  std::string colour = "COL";  // "COL" or "BW"
  int calibration = 180;       // seconds for the three-minute calibration test, 100..300
};

// Whether the passes draw code bars: the one reading of the video setting.
inline bool CodeBarsOn(const Settings& settings) { return settings.video == "ON" || settings.video == "ON "; }

}  // namespace core
