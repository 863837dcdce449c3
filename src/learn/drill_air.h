#pragma once
// Band conditions under the drills: the settings' noise, fading, other
// stations and static played through the trainer's sound for as long as a
// drill runs, the bed swelling in before its first sound and fading out
// after its last. With every condition off nothing changes.

#include <cstdint>
#include <functional>
#include <memory>

#include "air/band_conditions.h"
#include "platform/air_effect.h"
#include "platform/sound.h"
#include "progress/learn_store.h"

namespace learn {

// The settings' conditions around a tone of `toneHz`, drawn from `seed`:
// the band's default bandwidth, the rest off where the settings say so.
air::BandConditions DrillConditions(const progress::LearnSettings& settings, double toneHz,
                                    std::uint64_t seed);
// What the air does at these settings to a tone of `toneHz`, or none with
// every condition off.
std::unique_ptr<platform::AirEffect> DrillAirFor(const progress::LearnSettings& settings, double toneHz,
                                                 std::uint64_t seed);
using DrillAirMaker = std::function<std::unique_ptr<platform::AirEffect>(
    const progress::LearnSettings& settings, double toneHz, std::uint64_t seed)>;

// Plays `air` while it lives; none plays nothing. The drill's first sound
// queued after it waits out the swell.
class OnAir {
 public:
  OnAir(platform::Sound& sound, std::unique_ptr<platform::AirEffect> air);
  ~OnAir();
  OnAir(const OnAir&) = delete;
  OnAir& operator=(const OnAir&) = delete;
  // Fades the bed out now (once the drill is over but before its results)
  // and returns when that has been heard.
  void End();

 private:
  platform::Sound& sound_;
  bool on_;
};

}  // namespace learn
