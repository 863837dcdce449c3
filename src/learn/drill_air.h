#pragma once
// Band conditions and keying under the drills: the settings' noise, fading,
// other stations and static played through the trainer's sound for as long
// as a drill runs, the bed swelling in before its first sound and fading out
// after its last; the drill's Morse keyed with the settings' edges and fist.
// With every condition and keying option off nothing changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "air/band_conditions.h"
#include "learning/fist.h"
#include "learning/random_source.h"
#include "morse/elements.h"
#include "platform/air_effect.h"
#include "platform/sound.h"
#include "progress/learn_store.h"

namespace learn {

// The settings' conditions around a tone of `toneHz`, drawn from `seed`,
// off where the settings say so. The band is the settings' bandwidth, or
// the widest that stays clear of 0 Hz at a low tone.
air::BandConditions DrillConditions(const progress::LearnSettings& settings, double toneHz,
                                    std::uint64_t seed);
// What the air does at these settings to a tone of `toneHz`, or none with
// every condition off.
std::unique_ptr<platform::AirEffect> DrillAirFor(const progress::LearnSettings& settings, double toneHz,
                                                 std::uint64_t seed);
using DrillAirMaker = std::function<std::unique_ptr<platform::AirEffect>(
    const progress::LearnSettings& settings, double toneHz, std::uint64_t seed)>;

// How the settings key a drill's Morse: the rise of its edges (0 the
// trainer's own) and the hand that keys it.
struct DrillKeying {
  double riseMs = 0;
  learning::Fist fist;
};
DrillKeying DrillKeyingOf(const progress::LearnSettings& settings);

// Keys a drill's elements as the fist does, each call going on with the
// draws of the last; the standard fist leaves them as they are and draws
// nothing. Only lengths change, never which elements are sent.
class DrillFist {
 public:
  DrillFist() = default;
  DrillFist(const learning::Fist& fist, std::uint64_t seed);
  std::vector<morse::Element> Key(std::vector<morse::Element> elements, platform::Ticks dit);

 private:
  learning::Fist fist_;
  learning::SeededRandom random_{0};
};

// Plays `air` while it lives, the Morse with edges of `riseMs` (0 the
// trainer's); none plays nothing. The drill's first sound queued after it
// waits out the swell.
class OnAir {
 public:
  OnAir(platform::Sound& sound, std::unique_ptr<platform::AirEffect> air, double riseMs = 0);
  ~OnAir();
  OnAir(const OnAir&) = delete;
  OnAir& operator=(const OnAir&) = delete;
  // Fades the bed out now (once the drill is over but before its results)
  // and returns when that has been heard.
  void End();

 private:
  platform::Sound& sound_;
  bool on_;
  bool risen_;
};

}  // namespace learn
