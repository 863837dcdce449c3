#include "learn/drill_air.h"

#include <utility>

#include "platform/sound_units.h"

namespace learn {

std::unique_ptr<platform::AirEffect> DrillAirFor(const progress::LearnSettings& settings, double /*toneHz*/,
                                                 std::uint64_t /*seed*/) {
  if (!progress::HasBandConditions(settings)) return nullptr;
  // The band models are built here once they are part of the program.
  return nullptr;
}

OnAir::OnAir(platform::Sound& sound, std::unique_ptr<platform::AirEffect> air)
    : sound_(sound), on_(air != nullptr) {
  if (!on_) return;
  sound_.SetAir(std::move(air));
  sound_.QueuePause(platform::ToTicks(platform::AudioSeconds(platform::kAirSwellSeconds)));
}

OnAir::~OnAir() { End(); }

void OnAir::End() {
  if (on_) sound_.EndAir();
  on_ = false;
}

}  // namespace learn
