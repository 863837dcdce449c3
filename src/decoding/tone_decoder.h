#pragma once
// The audio front end: samples of a keyed tone in, marks and spaces out to
// a Decoder, as they are heard, so a file and a live capture go the same
// way.
//
// The first few seconds that hold sound are held back to find the tone:
// its power at every 10 Hz from 300 to 1200 Hz, summed over frames of a
// tenth of a second, must stand kLeastProminence above the median of the
// scan, else those seconds are only noise and the next ones are tried. The
// pitch is then refined to a fraction of a hertz from how fast the tone's
// phase turns against the one found. A first quick pass over the held
// seconds with a wide detector gives the speed; the detector then starts
// again from their beginning.
//
// The detector mixes the tone down to zero and averages it over a window
// of kWindowDits of the dit tracked: a filter about 1/window wide, narrow
// at 5 wpm and wide enough for 60, so the bandwidth follows the speed;
// where the noise is 20 dB or more below the tone it is narrower still (the
// short lengths as heard), so a hand's shortest dits are not blurred away.
// The envelope rises and falls through the window symmetrically, so the edges
// are taken where the tone is at half its amplitude (in power, a quarter of
// the way from the noise floor to the tone, since the noise adds its power),
// with a little hysteresis either side, and each edge is placed where the
// envelope passed halfway, at the middle of the window. A change
// must hold for kHoldDits before it counts, which drops noise spikes and
// dropouts without moving either edge. The tone's level and the floor are
// followed from the middle of each mark and each space, so fading is
// followed too.
//
// A keyed tone rises and falls inside its length (a raised-cosine edge
// from the key's closing on, one ending as it opens), so at half amplitude
// every tone is one edge shorter than keyed and every space one edge
// longer. The edge is measured from the held seconds, from how each mark's
// energy falls short of its amplitude (see EdgeOf), and every mark is then
// reported one edge longer and every space one edge shorter: the lengths
// reported are the lengths keyed. Under noise (below 20 dB at the
// detector) the edge cannot be told and the lengths stay as heard.
//
// Under such noise the threshold above decides each instant alone and errs
// several times as often as the sound allows; there the detector only
// gives the levels from the held seconds, and the marks and spaces are
// decided over whole stretches instead (SequenceDecider), some two
// characters behind the sound.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "decoding/timing_decoder.h"

namespace decoding {

inline constexpr double kLowestPitchHz = 300;
inline constexpr double kHighestPitchHz = 1200;
inline constexpr double kLeastProminence = 3;  // power over the scan's median
inline constexpr double kFindSeconds = 4;
inline constexpr double kWindowDits = 0.9;
inline constexpr double kHoldDits = 0.15;
// Below this peak level (-80 dBFS) a stretch is silence.
inline constexpr double kSilentLevel = 1e-4;

enum class AudioTrouble {
  kNone,
  kSilent,  // nothing above kSilentLevel
  kNoTone,  // sound, but no steady tone between 300 and 1200 Hz
};

class ToneDecoder {
 public:
  ToneDecoder(int sampleRate, Decoder& decoder);
  ~ToneDecoder();
  ToneDecoder(const ToneDecoder&) = delete;
  ToneDecoder& operator=(const ToneDecoder&) = delete;

  // Where each mark began and ended as keyed (one edge wider than heard),
  // in ms from the first sample fed, told as the mark ends: a live key
  // input stamps its contacts with these.
  using MarkListener = std::function<void(double fromMs, double toMs)>;
  void OnMark(MarkListener listener) { onMark_ = std::move(listener); }

  void Feed(std::span<const float> samples);
  // How far into the sound fed (in ms, as keyed) every mark has been told:
  // none began before this that OnMark has not had. Live, the rest is still
  // being heard (the seconds held to find the tone, the window, a mark not
  // yet ended).
  double SettledMs() const;
  // The end of the sound: the held seconds are searched even if short, the
  // last mark ends, and the decoder finishes.
  void Finish();

  // After Finish: why no Morse was found, if it was not.
  AudioTrouble Trouble() const;
  std::optional<double> PitchHz() const { return pitchHz_; }
  // The tone's power over the noise's at the detector, in dB; none before
  // the tone is found.
  std::optional<double> SignalToNoiseDb() const;

 private:
  class Detector;
  class Sequence;

  void TryFinding(bool atEnd);
  std::optional<double> FindPitch(std::span<const float> samples) const;

  int sampleRate_;
  Decoder& decoder_;
  std::vector<float> held_;
  // Samples fed but not held: the silence before the sound, and seconds in
  // which no tone was found. The held samples start this far in.
  std::int64_t dropped_ = 0;
  MarkListener onMark_;
  bool heardSound_ = false;
  bool finished_ = false;
  std::optional<double> pitchHz_;
  std::unique_ptr<Detector> detector_;
  // Under noise the detector only gives the levels; this decides.
  std::unique_ptr<Sequence> sequence_;
};

// A whole recording decoded; the decoder is finished.
AudioTrouble DecodeSamples(std::span<const float> samples, int sampleRate, Decoder& decoder);

}  // namespace decoding
