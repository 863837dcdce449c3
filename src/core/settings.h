#pragma once
// The trainer's settings and the timing values derived from them.

#include <string>

namespace core {

enum class ColourMode {
  kColour,
  kBlackAndWhite,
};

struct Settings {
  int wpm = 30;                             // words per minute, 5..40
  int frequency = 550;                      // tone pitch in cycles per second, 300..999
  bool codeBars = false;                    // code bars drawn while sending
  ColourMode colour = ColourMode::kColour;  // the colour table screens take their colours from
  int calibration = 180;                    // seconds for the three-minute calibration test, 100..300
};

// The words the setup screen shows and the settings file stores: "ON " (the
// blank included) or "OFF", and "COL" or "BW".
inline std::string VideoText(bool codeBars) { return codeBars ? "ON " : "OFF"; }
inline std::string ColourText(ColourMode colour) { return colour == ColourMode::kColour ? "COL" : "BW"; }

}  // namespace core
