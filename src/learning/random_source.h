#pragma once
// Draws that come out the same from one seed on every machine. The standard
// fixes the output of std::mt19937_64 but not what the distributions make of
// it, so the mapping to ranges and weights is done here, in integer steps
// where it can be: a seed written down today gives the same drill, the same
// groups and the same callsigns on another compiler next year.

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

namespace learning {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

  // The generator's next 64 bits as they are.
  std::uint64_t Bits() { return engine_(); }
  // A whole number in [0, n), evenly: draws in the incomplete top span of
  // the 64-bit range are thrown away rather than folded onto the low values.
  // n = 0 gives 0.
  std::uint64_t Below(std::uint64_t n);
  // A number in [0, 1) from the top 53 bits, every value a multiple of 2^-53.
  double Unit();
  // Whether an event of probability p happens.
  bool Chance(double p) { return Unit() < p; }
  // An index chosen with probability proportional to its weight, to 2^-40 of
  // the total. Negative or non-finite weights count as 0; all zero (or none)
  // chooses evenly.
  std::size_t Weighted(std::span<const double> weights);

 private:
  std::mt19937_64 engine_;
};

}  // namespace learning
