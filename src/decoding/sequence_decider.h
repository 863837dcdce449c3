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
// a hand's key and a keyed oscillator need not keep it.
//
// The best division of the stretch into marks and spaces is found by a
// Viterbi over the possible lengths and over the code's tree: each mark
// takes the character so far one dit or dah further, an element gap keeps
// it, and a gap between characters may only follow a whole character (any
// other at a cost high enough that only a clear tone pays it, so a slip of
// the fist still reads as the unknown symbol). Each length is weighed by
// how likely it is: marks of 1 or 3 dits, gaps of 1, 3 and 7 or more, in
// the dit the timing decoder tracks, spread log-normally as widely as the
// lengths decided so far stray (a machine's or a hand's fist). Without the
// tree a noise burst or a lost dit mostly makes a pattern no character has;
// with it the pieces have to make characters, which halves the errors.
//
// Marks are decided kLagDits behind the sound, so a mark is judged with
// what follows it: from 16 to 20 dits, under two characters, of delay.
// The tone's level is followed from the marks decided; the noise's stays
// as measured at the start (a space's few dit-long sums scatter too much,
// and a lost dit would count as noise).
//
// Pure: slot sums in, marks and spaces out to a Decoder.

#include <array>
#include <complex>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "core/tables.h"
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
  SequenceDecider(const core::Tables& tables, double slotMs, double ditMs, double edgeMs, SlotLevels levels,
                  Decoder& decoder);

  // Where each mark began and ended as keyed, in ms from the first slot
  // fed, told as it is decided.
  void OnMark(std::function<void(double fromMs, double toMs)> listener) { onMark_ = std::move(listener); }
  // How far into the slots fed (in ms, as keyed) every mark has been told.
  double SettledMs() const;

  void Feed(std::complex<double> slot);
  // The end of the sound: every mark heard goes to the decoder.
  void Finish();

 private:
  struct Segment {
    bool mark = false;
    std::size_t from = 0;  // slots into the buffer
    std::size_t to = 0;
    int node = 0;  // a mark's: the character so far
  };
  // The code's patterns as a tree: node 0 is between characters, and each
  // node's children are its pattern with a dit or a dah added.
  struct Node {
    std::array<int, 2> next{-1, -1};  // after a dit, a dah
    int parent = -1;
    bool symbol = false;  // a whole character
  };
  struct Lattice;

  void BuildTree(const core::Tables& tables);
  std::vector<Segment> BestPath() const;
  void StartLattice(Lattice& lattice, std::size_t t) const;
  void AddSpaces(Lattice& lattice, std::size_t t) const;
  void AddMarks(Lattice& lattice, std::size_t t) const;
  std::vector<Segment> TraceBack(const Lattice& lattice) const;
  void Commit(const std::vector<Segment>& path, std::size_t cutoff);
  double MarkScore(const std::vector<std::complex<double>>& sums, std::size_t from, std::size_t to) const;
  double LogFit(double slots, double dits) const;
  double MarkFit(std::size_t slots, bool dah) const;
  double ElementGapFit(std::size_t slots) const;
  double CharacterGapFit(std::size_t slots) const;
  double DitSlots() const;
  std::size_t PieceSlots() const;
  void LearnFist(double slots, bool mark);
  void LearnMark(std::size_t from, std::size_t to);
  std::complex<double> SumOf(std::size_t from, std::size_t to) const;

  std::vector<Node> tree_;
  double slotMs_;
  double startDitMs_;
  double edgeMs_;
  SlotLevels levels_;
  Decoder& decoder_;
  std::vector<std::complex<double>> buffer_;  // slots not yet decided
  std::size_t decided_ = 0;                   // slots fed before the buffer
  std::function<void(double fromMs, double toMs)> onMark_;
  // The buffer starts in a space that has lasted this many slots already.
  std::size_t carried_;
  bool seenMark_ = false;
  int node_ = 0;  // the character so far where the buffer starts
  // Slots a mark is decided shorter than keyed, a space longer.
  double shortfall_ = 0;
  // The lengths' spread about 1 and 3 dits, as the sd of their logarithm.
  double spread_;
};

}  // namespace decoding
