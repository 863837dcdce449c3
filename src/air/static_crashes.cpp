#include "air/static_crashes.h"

#include <algorithm>
#include <cmath>

namespace air {
namespace {

constexpr double kClickShare = 0.7;
constexpr double kShortestClickMs = 0.2, kLongestClickMs = 1;
constexpr double kShortestCrashMs = 5, kLongestCrashMs = 60;
constexpr double kWeakestDb = 0, kStrongestDb = 10;
// A crash is over when its envelope is down 60 dB.
constexpr double kOverAt = 1e-3;

}  // namespace

StaticCrashes::StaticCrashes(double perSecond, int sampleRate, double bandwidthHz, double unitExcitation,
                             double signalAmplitude, std::uint64_t seed)
    : gauss_(seed),
      perSecond_(perSecond),
      sampleRate_(sampleRate),
      bandwidthHz_(bandwidthHz),
      unitExcitation_(unitExcitation),
      signalAmplitude_(signalAmplitude) {
  untilNext_ = static_cast<long>(-std::log(1.0 - gauss_.Unit()) / perSecond_ * sampleRate_);
}

void StaticCrashes::Start() {
  const bool click = gauss_.Unit() < kClickShare;
  const double lowMs = click ? kShortestClickMs : kShortestCrashMs;
  const double highMs = click ? kLongestClickMs : kLongestCrashMs;
  const double ms = lowMs + (highMs - lowMs) * gauss_.Unit();
  const double db = kWeakestDb + (kStrongestDb - kWeakestDb) * gauss_.Unit();
  // The power out of the filter, for a burst longer than the filter's own
  // response; a shorter one leaves only the share the filter gathers over
  // that response, so it is driven harder to ring as loud.
  const double seconds = ms / 1000;
  const double boost = std::sqrt(std::max(1.0, 2.0 / (seconds * bandwidthHz_)));
  const double rms = signalAmplitude_ * std::pow(10.0, db / 20) / std::sqrt(2.0);
  envelope_ = rms * unitExcitation_ * boost;
  decay_ = std::exp(-1.0 / (seconds * sampleRate_));
  floor_ = envelope_ * kOverAt;
}

Excitation StaticCrashes::Next() {
  if (untilNext_-- == 0) {
    Start();
    // The waits are measured from one start to the next, so crashes may
    // overlap as they do in a storm; the later one takes over.
    untilNext_ = static_cast<long>(-std::log(1.0 - gauss_.Unit()) / perSecond_ * sampleRate_);
  }
  if (envelope_ <= floor_) return {};
  const Excitation out{envelope_ * gauss_.Next(), envelope_ * gauss_.Next()};
  envelope_ *= decay_;
  return out;
}

}  // namespace air
