/*
 * Simulates the band as one audio effect. The constructor builds only the parts the conditions ask
 * for, seeds each in a fixed order, and fixes one gain from their likely summed peak. Process cuts
 * any block into pieces of at most kPiece samples, so the buffers sized in the constructor always
 * suffice. Each piece has the wanted signal faded and a bed of noise, static and stations added
 * under a ramping bed gain, and the sum is soft-limited. FadeOut turns that ramp downwards, and
 * Faded reports once the bed reaches silence.
 */
#include "air/air.h"

#include <algorithm>
#include <cmath>

#include "learning/random_source.h"

namespace air {
namespace {

// Pieces the work is cut into, so the buffers are sized once.
constexpr std::size_t kPiece = 1024;
constexpr double kFadingPeak = 2;
constexpr double kNoisePeak = 4;
constexpr double kStaticPeak = 2;
constexpr std::uint64_t kOwnStream = 0xA1B2'C3D4'E5F6'0718;

double SquaredPeak(double x) { return x * x; }

}  // namespace

// Worked example: room is about 0.09997, so x = 1.0 gives 0.9 + 0.09997 * tanh(1.0003), about
// 0.976, which is still below the ceiling.
float SoftLimit(double x) {
  const double size = std::fabs(x);
  if (size <= kLimitKnee) return static_cast<float>(x);
  const double room = kLimitCeiling - kLimitKnee;
  const double bent = kLimitKnee + room * std::tanh((size - kLimitKnee) / room);
  return static_cast<float>(std::copysign(bent, x));
}

Air::Air(const BandConditions& conditions, double signalAmplitude)
    : conditions_(conditions),
      tables_(core::FilledTables()),
      wanted_(kPiece),
      bed_(kPiece),
      scratch_(kPiece) {
  // One generator hands each part its seed, in this order whatever is
  // asked for, so adding a condition leaves the others' draws alone. It is
  // set apart from the seed's own stream, which may draw the text's groups.
  learning::SeededRandom seeds(conditions.seed ^ kOwnStream);
  const std::uint64_t qsbSeed = seeds.Bits();
  const std::uint64_t flutterSeed = seeds.Bits();
  const std::uint64_t noiseSeed = seeds.Bits();
  const std::uint64_t staticSeed = seeds.Bits();
  const std::uint64_t stationsSeed = seeds.Bits();
  const int rate = conditions.sampleRate;
  const double band = conditions.bandwidthHz;

  double fading = 1;
  if (conditions.qsbHz) qsb_.emplace(*conditions.qsbHz, rate, qsbSeed);
  if (conditions.flutterHz) flutter_.emplace(*conditions.flutterHz, rate, flutterSeed);
  // Either fading alone, or both together, sets the same single peak factor of 2.
  if (qsb_ || flutter_) fading = kFadingPeak;

  // The tone's mean power keyed down is A^2 / 2.
  const double noisePower =
      conditions.snrDb ? signalAmplitude * signalAmplitude / 2 * std::pow(10.0, -*conditions.snrDb / 10) : 0;
  // With static but no SNR, noise_ still exists at zero power, so the crashes below can pass
  // through its filter. For example, SNR 10 dB and amplitude 0.5 give a noisePower of 0.125 * 0.1
  // = 0.0125.
  if (conditions.snrDb || conditions.qrnPerSecond > 0)
    noise_.emplace(conditions.toneHz, band, rate, noisePower, noiseSeed);
  double randomPeaks = noise_ ? SquaredPeak(kNoisePeak * std::sqrt(noise_->TotalNoisePower())) : 0;
  if (conditions.qrnPerSecond > 0) {
    crashes_.emplace(conditions.qrnPerSecond, rate, band, noise_->ExcitationForUnitPower(), signalAmplitude,
                     staticSeed);
    randomPeaks += SquaredPeak(kStaticPeak * signalAmplitude);
  }
  learning::SeededRandom stationDraws(stationsSeed);
  for (const StationPlan& plan : DrawStations(conditions.qrmStations, band, signalAmplitude, stationDraws)) {
    stations_.emplace_back(plan, conditions.toneHz, rate, tables_, stationDraws.Bits());
    randomPeaks += SquaredPeak(kFadingPeak * plan.amplitude);
  }
  // For example, amplitude 0.5 with fading and no random parts gives a peak of 1 and so a gain_ of
  // 0.9; a gain above 1 is never used.
  const double peak = signalAmplitude * fading + std::sqrt(randomPeaks);
  gain_ = std::min(1.0, kLimitKnee / peak);
  // A 0.5 s fade-in at 48000 Hz steps about 0.0000208 a sample and reaches full level after 24000
  // samples; without a fade-in, bedGain_ stays 1 and bedStep_ stays 0.
  if (conditions.fadeInSeconds > 0) {
    bedGain_ = 0;
    bedStep_ = 1 / (conditions.fadeInSeconds * rate);
  }
}

std::vector<StationPlan> Air::Stations() const {
  std::vector<StationPlan> plans;
  for (const Station& station : stations_) plans.push_back(station.Plan());
  return plans;
}

void Air::Process(std::span<float> block) {
  while (!block.empty()) {
    const std::size_t length = std::min(block.size(), kPiece);
    ProcessPiece(block.first(length));
    block = block.subspan(length);
  }
}

void Air::ProcessPiece(std::span<float> block) {
  const std::size_t size = block.size();
  // size is at most kPiece here, as Process ensures, so these views fit the buffers.
  const std::span<double> wanted = std::span(wanted_).first(size);
  std::copy(block.begin(), block.end(), wanted.begin());
  if (qsb_) {
    for (std::size_t n = 0; n < size; ++n) wanted[n] *= qsb_->Next();
  }
  if (flutter_) {
    for (std::size_t n = 0; n < size; ++n) wanted[n] *= flutter_->Next();
  }
  const std::span<float> bed = std::span(bed_).first(size);
  std::fill(bed.begin(), bed.end(), 0.0f);
  if (noise_) {
    for (std::size_t n = 0; n < size; ++n)
      bed[n] = static_cast<float>(noise_->Next(crashes_ ? crashes_->Next() : Excitation{}));
  }
  for (Station& station : stations_) station.MixInto(bed, scratch_);
  for (std::size_t n = 0; n < size; ++n) {
    // Snapped at the ends, so a fade reaches silence (or full level) on
    // its last sample whatever the rounding on the way.
    bedGain_ += bedStep_;
    if (bedGain_ < std::fabs(bedStep_) / 2) bedGain_ = 0;
    if (bedGain_ > 1 - std::fabs(bedStep_) / 2) bedGain_ = 1;
    block[n] = SoftLimit(gain_ * (wanted[n] + bedGain_ * bed[n]));
  }
}

void Air::FadeOut() {
  fadingOut_ = true;
  // Only the bed fades; the wanted signal keeps its level. At 48000 Hz the bed goes from full
  // level to silence in 24000 samples.
  bedStep_ = -1 / (kFadeOutSeconds * conditions_.sampleRate);
}

bool Air::Faded() const { return fadingOut_ && bedGain_ <= 0; }

std::unique_ptr<platform::AirEffect> MakeAir(const BandConditions& conditions) {
  if (!conditions.Any()) return nullptr;
  return std::make_unique<Air>(conditions, platform::kMorseAmplitude);
}

}  // namespace air
