#pragma once
// Marks and spaces decided over whole stretches of sound, for a tone deep in
// noise: the audio front end's threshold decides each instant alone, which
// under heavy noise errs several times as often as the sound allows.
//
// The tone, mixed down to zero, arrives as sums over short slots (a sixth
// of the dit). A keyed tone holds its phase for the length of a mark, so
// the best statistic for "a mark from here to there" is the magnitude of
// the sum over those slots: against noise alone its log-likelihood ratio is
// ln I0(2 a |S| / N) - L a^2 / N (the Rician against the Rayleigh law, with
// a the tone's sum over one slot, N the noise's power in one slot's sum and
// L slots), for any phase. No phase is carried from one mark to the next:
// a hand's key and a keyed oscillator need not keep it. The best division
// of the stretch into marks and spaces is found by a Viterbi over the
// possible lengths, each weighed by how well it fits the lengths Morse has
// (marks of 1 or 3 dits, spaces of 1, 3 and 7 or more, in the dit the
// timing decoder tracks), loosely enough that a drifting speed and a
// moderate fist still fit. Marks are decided kLagDits behind the sound, so
// a mark is judged with what follows it: about two characters of delay.
//
// Pure: slot sums in, marks and spaces out to a Decoder.

#include <complex>
#include <cstddef>
#include <vector>

#include "decoding/timing_decoder.h"

namespace decoding {

inline constexpr int kSlotsPerDit = 6;
inline constexpr double kLagDits = 16;

struct SlotLevels {
  double amplitude = 0;  // the tone's sum over one slot, in magnitude
  double noise = 1;      // the noise's mean power in one slot's sum
};

class SequenceDecider {
 public:
  // slotMs: how long a slot lasts; ditMs: the dit until the decoder tracks
  // one; edgeMs: how much longer than heard each mark was keyed.
  SequenceDecider(double slotMs, double ditMs, double edgeMs, SlotLevels levels, Decoder& decoder);

  void Feed(std::complex<double> slot);
  // The end of the sound: every mark heard goes to the decoder.
  void Finish();

 private:
  struct Segment {
    bool mark = false;
    std::size_t from = 0;  // slots into the buffer
    std::size_t to = 0;
  };

  std::vector<Segment> BestPath() const;
  void Commit(const std::vector<Segment>& path, std::size_t cutoff);
  double MarkScore(const std::vector<std::complex<double>>& sums, std::size_t from, std::size_t to) const;
  double LengthFit(std::size_t slots, bool mark) const;
  double DitSlots() const;
  std::size_t PieceSlots() const;
  void LearnFist(double slots, bool mark);
  void LearnMark(std::size_t from, std::size_t to);
  std::complex<double> SumOf(std::size_t from, std::size_t to) const;

  double slotMs_;
  double startDitMs_;
  double edgeMs_;
  SlotLevels levels_;
  Decoder& decoder_;
  std::vector<std::complex<double>> buffer_;  // slots not yet decided
  // The buffer starts in a space that has lasted this many slots already.
  std::size_t carried_;
  bool seenMark_ = false;
  // Slots a mark is decided shorter than keyed, a space longer.
  double shortfall_ = 0;
  // The lengths' spread about 1 and 3 dits, as the sd of their logarithm.
  double spread_;
};

}  // namespace decoding
