#include "air/station.h"

#include <algorithm>
#include <cmath>

#include "air/traffic.h"
#include "morse/elements.h"
#include "platform/sound_units.h"

namespace air {
namespace {

constexpr double kSlowestWpm = 16, kFastestWpm = 32;
constexpr double kWeakestDb = -12, kStrongestDb = 0;
constexpr double kSlowestFadingHz = 0.1, kFastestFadingHz = 0.6;
constexpr double kLongestFirstPause = 4;
constexpr double kShortestPause = 2, kLongestPause = 12;
// Tries at a clear offset before taking the last one drawn.
constexpr int kOffsetTries = 32;

double Between(learning::SeededRandom& random, double low, double high) {
  return low + (high - low) * random.Unit();
}

}  // namespace

Station::Station(const StationPlan& plan, double toneHz, int sampleRate, const core::Tables& tables,
                 std::uint64_t seed)
    : plan_(plan),
      frequencyHz_(toneHz + plan.offsetHz),
      tables_(tables),
      random_(seed),
      fading_(plan.fadingHz, sampleRate, random_.Bits()),
      timeline_(sampleRate) {
  timeline_.Pause(platform::ToTicks(platform::AudioSeconds(plan.firstPauseSeconds)));
}

void Station::QueueOver() {
  const platform::Ticks dit = platform::ToTicks(platform::AudioSeconds(1.2 / plan_.wpm));
  const morse::PassTiming timing = morse::TimingOfDit(dit);
  for (const morse::Element& e : morse::TextElements(tables_, NextOverText(random_), timing)) {
    if (e.IsTone()) {
      timeline_.Tone(frequencyHz_, e.ticks, plan_.amplitude);
    } else {
      timeline_.Pause(e.ticks);
    }
  }
  timeline_.Pause(platform::ToTicks(platform::AudioSeconds(Between(random_, kShortestPause, kLongestPause))));
}

void Station::MixInto(std::span<float> out, std::span<float> scratch) {
  // Always more queued than is taken, so the timeline never runs dry and
  // restarts its run: its edges then fall where they would for any sizes of
  // block.
  while (timeline_.Ahead() <= static_cast<std::int64_t>(out.size())) QueueOver();
  const std::span<float> own = scratch.first(out.size());
  std::fill(own.begin(), own.end(), 0.0f);
  timeline_.MixInto(own);
  for (std::size_t n = 0; n < out.size(); ++n) out[n] += static_cast<float>(own[n] * fading_.Next());
}

std::vector<StationPlan> DrawStations(int count, double bandwidthHz, double signalAmplitude,
                                      learning::SeededRandom& random) {
  // Offsets from an eighth of the band to 45 % of it either side; stations a
  // sixteenth of the band apart where they can be.
  const double inner = bandwidthHz / 8;
  const double outer = 0.45 * bandwidthHz;
  const double apart = bandwidthHz / 16;
  std::vector<StationPlan> plans;
  for (int i = 0; i < count; ++i) {
    StationPlan plan;
    for (int attempt = 0; attempt < kOffsetTries; ++attempt) {
      const double size = Between(random, inner, outer);
      plan.offsetHz = random.Below(2) == 0 ? -size : size;
      const bool clear = std::none_of(plans.begin(), plans.end(), [&](const StationPlan& other) {
        return std::fabs(other.offsetHz - plan.offsetHz) < apart;
      });
      if (clear) break;
    }
    plan.wpm = Between(random, kSlowestWpm, kFastestWpm);
    plan.amplitude = signalAmplitude * std::pow(10.0, Between(random, kWeakestDb, kStrongestDb) / 20);
    plan.fadingHz = Between(random, kSlowestFadingHz, kFastestFadingHz);
    plan.firstPauseSeconds = Between(random, 0, kLongestFirstPause);
    plans.push_back(plan);
  }
  return plans;
}

}  // namespace air
