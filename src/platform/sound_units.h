#pragma once
// The two measures of sound. Morse is timed in clock ticks of the PC timer
// (18.2 per second), real-valued because a dit at 40 words per minute is only
// 0.43 ticks long; the audio clock counts seconds of queued sound heard and
// marks the point where a request will have been heard. Each is its own type,
// so a length in ticks cannot be taken for a mark: the way from one to the
// other is ToAudioSeconds or ToTicks, with the same arithmetic the trainer
// has always used, so lengths and marks stay exact to the last bit.

#include <compare>
#include <ostream>

namespace platform {

inline constexpr double kTicksPerSecond = 18.2;

// A real-valued count of one unit; units do not mix.
template <typename Unit>
class SoundDuration {
 public:
  constexpr SoundDuration() = default;
  constexpr explicit SoundDuration(double count) : count_(count) {}
  constexpr double Count() const { return count_; }

  friend constexpr SoundDuration operator+(SoundDuration a, SoundDuration b) {
    return SoundDuration(a.count_ + b.count_);
  }
  friend constexpr SoundDuration operator-(SoundDuration a, SoundDuration b) {
    return SoundDuration(a.count_ - b.count_);
  }
  friend constexpr SoundDuration operator*(double factor, SoundDuration d) {
    return SoundDuration(factor * d.count_);
  }
  friend constexpr SoundDuration operator*(SoundDuration d, double factor) {
    return SoundDuration(d.count_ * factor);
  }
  friend constexpr SoundDuration operator/(SoundDuration d, double divisor) {
    return SoundDuration(d.count_ / divisor);
  }
  // How many of one fit in the other: a plain number.
  friend constexpr double operator/(SoundDuration a, SoundDuration b) { return a.count_ / b.count_; }
  SoundDuration& operator+=(SoundDuration d) {
    count_ += d.count_;
    return *this;
  }
  SoundDuration& operator-=(SoundDuration d) {
    count_ -= d.count_;
    return *this;
  }
  friend constexpr auto operator<=>(const SoundDuration&, const SoundDuration&) = default;
  friend std::ostream& operator<<(std::ostream& out, SoundDuration d) { return out << d.count_; }

 private:
  double count_ = 0;
};

struct TickUnit;
struct AudioSecondUnit;
using Ticks = SoundDuration<TickUnit>;
using AudioSeconds = SoundDuration<AudioSecondUnit>;

constexpr AudioSeconds ToAudioSeconds(Ticks ticks) { return AudioSeconds(ticks.Count() / kTicksPerSecond); }
constexpr Ticks ToTicks(AudioSeconds seconds) { return Ticks(seconds.Count() * kTicksPerSecond); }

}  // namespace platform
