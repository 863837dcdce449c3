#pragma once
// The band between the sender and the listener, as one effect: the wanted
// signal faded (QSB, flutter), then noise, other stations and static added.
//
// The level plan. Everything is summed at a fixed gain G, chosen once from
// the conditions so that the sum's likely peak fits under full scale:
//   peak = A f + sqrt((4 s)^2 + sum over stations of (a f)^2 + (2 A)^2 if static)
// where A is the wanted tone's amplitude, f its fading's peak factor (2: the
// power is 6 dB over its mean less than 2 % of the time; 1 unfaded), s the
// noise's standard deviation (4 s is passed once in 16 000 samples), a a
// station's amplitude (each fades too). The random parts add as powers since
// they are independent; the wanted signal adds to them in full. G is that
// peak's share of 0.9 of full scale, and never more than 1, so the wanted
// signal is never louder than without conditions. What still passes 0.9
// (a rare Gaussian peak, a strong crash) goes through a soft limit that
// bends smoothly towards full scale and never reaches it: nothing clips.
// G is the same for the whole file or session, so the SNR and the stations'
// levels are what was asked for.
//
// Every part draws from its own generator, seeded in a fixed order from the
// one seed, and carries its state from sample to sample: the same seed and
// the same input give the same samples whatever the sizes of the blocks.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "air/band_conditions.h"
#include "air/band_noise.h"
#include "air/fading.h"
#include "air/static_crashes.h"
#include "air/station.h"
#include "core/tables.h"
#include "platform/air_effect.h"
#include "platform/audio_timeline.h"

namespace air {

// Where the soft limit starts bending, of full scale, and what it bends
// towards: the largest 16-bit sample, so not even a WAV file's rounding
// reaches full scale.
inline constexpr double kLimitKnee = 0.9;
inline constexpr double kLimitCeiling = 32767.0 / 32768.0;
// How long a fade-out of the bed takes.
inline constexpr double kFadeOutSeconds = 0.5;

// The limit: the identity up to the knee, then a tanh towards the ceiling
// with the same slope at the knee.
float SoftLimit(double x);

class Air : public platform::AirEffect {
 public:
  // `signalAmplitude` is the wanted tone's, of full scale, when keyed down.
  explicit Air(const BandConditions& conditions, double signalAmplitude = platform::kMorseAmplitude);
  Air(const Air&) = delete;
  Air& operator=(const Air&) = delete;

  void Process(std::span<float> block) override;
  void FadeOut() override;
  bool Faded() const override;

  double Gain() const { return gain_; }
  std::vector<StationPlan> Stations() const;

 private:
  void ProcessPiece(std::span<float> block);

  BandConditions conditions_;
  core::Tables tables_;
  std::optional<RayleighFading> qsb_;
  std::optional<RayleighFading> flutter_;
  std::optional<BandNoise> noise_;
  std::optional<StaticCrashes> crashes_;
  std::vector<Station> stations_;
  double gain_ = 1;
  double bedGain_ = 1;
  double bedStep_ = 0;  // added to bedGain_ each sample
  bool fadingOut_ = false;
  std::vector<double> wanted_;
  std::vector<float> bed_;
  std::vector<float> scratch_;
};

// The effect for the conditions, or none when none is asked for.
std::unique_ptr<platform::AirEffect> MakeAir(const BandConditions& conditions);

}  // namespace air
