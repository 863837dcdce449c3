#pragma once
// A human fist on a straight key or a bug: no two dits alike. Each tone and
// each silence between tones comes out a little longer or shorter than the
// book says, by its own Gaussian draw, and a heavy or light hand makes dahs
// longer or shorter than three dits. Students who only ever hear machine
// timing stumble over the first real operator; this is that operator, the
// same one again from the same seed.

#include <span>
#include <vector>

#include "learning/random_source.h"
#include "morse/elements.h"

namespace learning {

inline constexpr double kLargestJitter = 0.5;
inline constexpr double kStandardWeight = 3;
inline constexpr double kLightestWeight = 2;
inline constexpr double kHeaviestWeight = 4.5;
// However the draw falls, no tone or silence is keyed shorter than this
// share of a dit.
inline constexpr double kShortestKeyedDits = 0.2;

struct Fist {
  double jitter = 0;                // the draws' standard deviation, in dits
  double weight = kStandardWeight;  // a dah's length, in dits

  // False for the standard fist, which keys the book's lengths exactly.
  bool ByHand() const { return jitter > 0 || weight != kStandardWeight; }
};

// The elements as the fist keys them, `dit` being the pass's dit: dahs of
// `weight` dits, then every tone and every silence lengthened by its own draw
// of sd jitter x dit. A silence is the whole run of gap elements between two
// tones (a gap, a character gap, a word space), drawn once and shared among
// them in proportion, so a word gap varies no more than a dit does. A list
// cut just before a tone keys the same in pieces as whole.
std::vector<morse::Element> KeyByHand(std::span<const morse::Element> elements, const Fist& fist,
                                      platform::Ticks dit, SeededRandom& random);

// A draw of the standard normal distribution (Marsaglia's polar method on
// the random source's 53-bit units).
double StandardNormal(SeededRandom& random);

}  // namespace learning
