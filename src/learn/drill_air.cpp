/*
 * Turns the learn settings into the drills' band conditions and keying, and sets up the trainer's
 * sound around a drill. DrillAirFor builds the air from DrillConditions; DrillFist keeps one
 * random stream, so each Key goes on from the last draws. OnAir sets the rise and the air when
 * built; End fades the air once, and the destructor ends it and resets the rise.
 */
#include "learn/drill_air.h"

#include <algorithm>
#include <utility>

#include "air/air.h"
#include "platform/audio_timeline.h"
#include "platform/sound_units.h"

namespace learn {

air::BandConditions DrillConditions(const progress::LearnSettings& settings, double toneHz,
                                    std::uint64_t seed) {
  air::BandConditions conditions;
  if (settings.snrDb != progress::kNoNoise) conditions.snrDb = settings.snrDb;
  // Settings in hundredths of a hertz: 25 gives a 0.25 Hz fade.
  if (settings.qsbCentiHz > 0) conditions.qsbHz = settings.qsbCentiHz / 100.0;
  conditions.qrmStations = settings.qrmStations;
  // Tenths per second: 15 gives 1.5 crashes a second.
  conditions.qrnPerSecond = settings.qrnTenths / 10.0;
  if (settings.flutterHz > 0) conditions.flutterHz = settings.flutterHz;
  conditions.bandwidthHz = std::min<double>(settings.bandwidthHz, air::WidestBandHz(toneHz));
  conditions.seed = seed;
  conditions.sampleRate = platform::kAudioSampleRate;
  conditions.toneHz = toneHz;
  return conditions;
}

std::unique_ptr<platform::AirEffect> DrillAirFor(const progress::LearnSettings& settings, double toneHz,
                                                 std::uint64_t seed) {
  return air::MakeAir(DrillConditions(settings, toneHz, seed));
}

DrillKeying DrillKeyingOf(const progress::LearnSettings& settings) {
  // Hundredths and tenths become fractions: jitter 5 gives 0.05, weight 12 gives 1.2.
  return {static_cast<double>(settings.riseMs),
          {settings.jitterHundredths / 100.0, settings.weightTenths / 10.0}};
}

namespace {

// The fist's stream of a seed that also draws a drill's symbols.
constexpr std::uint64_t kFistStream = 0x9E3779B97F4A7C15ULL;

}  // namespace

DrillFist::DrillFist(const learning::Fist& fist, std::uint64_t seed)
    : fist_(fist), random_(seed ^ kFistStream) {}

std::vector<morse::Element> DrillFist::Key(std::vector<morse::Element> elements, platform::Ticks dit) {
  if (!fist_.ByHand()) return elements;
  return learning::KeyByHand(elements, fist_, dit, random_);
}

OnAir::OnAir(platform::Sound& sound, std::unique_ptr<platform::AirEffect> air, double riseMs)
    : sound_(sound), on_(air != nullptr), risen_(riseMs > 0) {
  // The rise only for this drill: the sound is the trainer's.
  if (risen_) sound_.SetRise(riseMs / 1000);
  if (!on_) return;
  sound_.SetAir(std::move(air));
  // A pause as long as the swell is queued, so the next sound waits until the bed has risen.
  sound_.QueuePause(platform::ToTicks(platform::AudioSeconds(platform::kAirSwellSeconds)));
}

OnAir::~OnAir() {
  End();
  if (risen_) sound_.SetRise(0);
}

void OnAir::End() {
  // on_ is cleared, so a second End, as from the destructor, does nothing.
  if (on_) sound_.EndAir();
  on_ = false;
}

}  // namespace learn
