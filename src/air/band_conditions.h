#pragma once
// What the band is doing to a signal, as asked for on the command line (or in
// a drill's settings): every condition is off unless given, and with none
// given there is no effect at all, so the Morse is written as it always was.
//
// The ranges are what a receiver and a band give in practice: an SNR from
// well under the noise to a quiet band, a filter from a narrow CW filter to a
// wide SSB one, fading from the slow QSB of the HF bands (a fade every few
// seconds to a minute) to auroral flutter, a handful of stations, static from
// a distant storm to a near one.

#include <cstdint>
#include <optional>

namespace air {

struct Range {
  double low;
  double high;
  bool Holds(double value) const { return value >= low && value <= high; }  // false for NaN
};

inline constexpr Range kSnrDb{-20, 40};
inline constexpr Range kBandwidthHz{200, 3000};
inline constexpr Range kQsbHz{0.05, 1};
inline constexpr Range kFlutterHz{3, 30};
inline constexpr Range kQrmStations{1, 9};
inline constexpr Range kQrnPerSecond{0.1, 20};
inline constexpr double kDefaultBandwidthHz = 500;
// The band must keep this far clear of 0 Hz, or its lower edge would fold
// back over the tone: a bandwidth is at most twice the tone less this.
inline constexpr double kBandClearOfZeroHz = 50;

struct BandConditions {
  // The tone's mean power while keyed down over the noise power inside the
  // band; no noise when unset.
  std::optional<double> snrDb;
  double bandwidthHz = kDefaultBandwidthHz;  // centred on the tone
  std::optional<double> qsbHz;               // Rayleigh fading of the wanted signal
  std::optional<double> flutterHz;           // the same, fast
  int qrmStations = 0;                       // other stations in the band
  double qrnPerSecond = 0;                   // static crashes, on average
  std::uint64_t seed = 0;
  int sampleRate = 48000;
  double toneHz = 550;
  // For a live session: the bed (noise, stations, static) rises from silence
  // over this long, so it does not start with a click. A file starts at once.
  double fadeInSeconds = 0;

  // Whether any condition is asked for; the seed, the band and the tone
  // alone change nothing.
  bool Any() const { return snrDb || qsbHz || flutterHz || qrmStations > 0 || qrnPerSecond > 0; }
};

// The widest band that stays clear of 0 Hz around `toneHz`.
inline double WidestBandHz(double toneHz) { return 2 * (toneHz - kBandClearOfZeroHz); }

}  // namespace air
