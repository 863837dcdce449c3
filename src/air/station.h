#pragma once
// One other station in the band: its own offset from the wanted tone, its
// speed (by PARIS, as other operators are timed), its level and its own
// Rayleigh fading, sending an over, falling silent for a while, and coming
// back with the next. Its keying is the trainer's own sample timeline, with
// the same raised-cosine edges, so its clicks are no worse than ours.

#include <cstdint>
#include <span>
#include <vector>

#include "air/fading.h"
#include "core/tables.h"
#include "learning/random_source.h"
#include "platform/audio_timeline.h"

namespace air {

struct StationPlan {
  double offsetHz = 0;           // from the wanted tone
  double wpm = 0;                // PARIS
  double amplitude = 0;          // of its tone at full strength, on the wanted tone's scale
  double fadingHz = 0;           // its fading bandwidth
  double firstPauseSeconds = 0;  // before its first over
};

class Station {
 public:
  Station(const StationPlan& plan, double toneHz, int sampleRate, const core::Tables& tables,
          std::uint64_t seed);

  // Adds the station's next out.size() samples into out. `scratch` is at
  // least as long as out.
  void MixInto(std::span<float> out, std::span<float> scratch);

  const StationPlan& Plan() const { return plan_; }

 private:
  void QueueOver();

  StationPlan plan_;
  double frequencyHz_;
  const core::Tables& tables_;
  learning::SeededRandom random_;
  RayleighFading fading_;
  platform::SampleTimeline timeline_;
};

// Draws `count` stations for a band of `bandwidthHz`: offsets within the
// band, clear of the wanted tone and of each other where the band has room;
// speeds 16 to 32 wpm; levels 12 dB under the wanted signal to its level;
// fading of 0.1 to 0.6 Hz; the first over within 4 s.
std::vector<StationPlan> DrawStations(int count, double bandwidthHz, double signalAmplitude,
                                      learning::SeededRandom& random);

}  // namespace air
