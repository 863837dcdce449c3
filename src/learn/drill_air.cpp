#include "learn/drill_air.h"

#include <utility>

#include "air/air.h"
#include "platform/audio_timeline.h"
#include "platform/sound_units.h"

namespace learn {

air::BandConditions DrillConditions(const progress::LearnSettings& settings, double toneHz,
                                    std::uint64_t seed) {
  air::BandConditions conditions;
  if (settings.snrDb != progress::kNoNoise) conditions.snrDb = settings.snrDb;
  if (settings.qsbCentiHz > 0) conditions.qsbHz = settings.qsbCentiHz / 100.0;
  conditions.qrmStations = settings.qrmStations;
  conditions.qrnPerSecond = settings.qrnTenths / 10.0;
  conditions.seed = seed;
  conditions.sampleRate = platform::kAudioSampleRate;
  conditions.toneHz = toneHz;
  return conditions;
}

std::unique_ptr<platform::AirEffect> DrillAirFor(const progress::LearnSettings& settings, double toneHz,
                                                 std::uint64_t seed) {
  return air::MakeAir(DrillConditions(settings, toneHz, seed));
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
