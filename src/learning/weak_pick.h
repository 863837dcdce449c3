#pragma once
// The weak-character drill's pick. Each unlocked symbol weighs
//
//   w = (wrong + given + 1) / (sent + given + 4)  +  0.25 * clamp(t / T - 1, 0, 2)
//
// The first term is the error rate smoothed towards 1 in 4 (a Beta(1, 3)
// prior): a symbol never heard counts as fairly weak, one missed once out of
// two is not yet a lost cause, and a long record speaks for itself, where
// LCWO's badness jumps by a fixed amount on a miss whatever came before.
// `given` counts the times the symbol was the wrong answer for another: a
// student who writes U for R does not know U either, so both errors of a
// confusion count against the symbols it joins. The
// second adds a quarter for each median response time beyond the student's
// own (t is the symbol's recent response time, T the median of those over the
// unlocked symbols), up to a half: a symbol that is copied right but slowly
// is still weak. Symbols without a time add nothing.
//
// Shares are the weights normalised with a floor: a symbol whose share falls
// below the floor is raised to it and the rest shared out again in
// proportion, so every unlocked symbol keeps coming up. The floor is half an
// even share while the set is small (4.5 % of 11 symbols), so a drill does
// not shrink to the two symbols of one confusion, and never under kFloorShare
// (2 %) once it is large.
//
// Confusion pairs are drilled together: after a prompt X, each symbol Y that
// the student has given for X, or X for Y, weighs at least as much as X
// itself, scaled by how that pair's confusions compare with X's commonest
// one. So after an R often copied as U, U is about as likely next as R, and
// the floor still holds for every draw.
//
// The statistics may be counted over all time or over a recent window; a
// window lets the drill forget a weakness the student has overcome.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "learning/learner_stats.h"
#include "learning/random_source.h"

namespace learning {

inline constexpr double kFloorShare = 0.02;

// The weights of `unlocked`'s symbols, in its order.
std::vector<double> WeakWeights(std::string_view unlocked, const LearnerStats& stats);
// Weights normalised to shares of at least `floor` each (even shares where
// that is impossible, or where no weight is positive).
std::vector<double> FloorShares(std::span<const double> weights, double floor = kFloorShare);
// The floor of a set of n symbols: max(kFloorShare, 1 / (2n)).
double FloorFor(std::size_t symbols);
// The shares for the prompt after `previous` (0 for the first prompt).
std::vector<double> WeakShares(std::string_view unlocked, const LearnerStats& stats, char previous);

// The symbols `--weak` draws from: those with a record, and the lesson's with
// a Koch lesson given; in Koch order, symbols outside the course after it.
std::string WeakSymbolSet(const LearnerStats& stats, std::optional<int> lesson);

// One drill: prompts drawn from the seed, each after the one before.
class WeakDrill {
 public:
  WeakDrill(std::string unlocked, std::uint64_t seed) : unlocked_(std::move(unlocked)), random_(seed) {}

  // The next prompt under the statistics as they stand; 0 when nothing is
  // unlocked.
  char Next(const LearnerStats& stats);
  const std::string& Unlocked() const { return unlocked_; }

 private:
  std::string unlocked_;
  SeededRandom random_;
  char previous_ = 0;
};

}  // namespace learning
