#include "learning/random_source.h"

#include <cmath>
#include <limits>

namespace learning {

std::uint64_t SeededRandom::Below(std::uint64_t n) {
  if (n == 0) return 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // 2^64 values, of which the top (2^64 mod n) would favour the low
  // remainders; the rest are a whole number of spans of n.
  const std::uint64_t last = kMax - (kMax % n + 1) % n;
  for (;;) {
    const std::uint64_t bits = engine_();
    if (bits <= last) return bits % n;
  }
}

double SeededRandom::Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

std::size_t SeededRandom::Weighted(std::span<const double> weights) {
  const auto usable = [](double w) { return std::isfinite(w) && w > 0 ? w : 0.0; };
  double total = 0;
  for (const double w : weights) total += usable(w);
  if (weights.empty()) return 0;
  if (total <= 0) return static_cast<std::size_t>(Below(weights.size()));
  const double target = Unit() * total;
  double sum = 0;
  std::size_t last = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (usable(weights[i]) == 0) continue;
    sum += usable(weights[i]);
    last = i;
    if (target < sum) return i;
  }
  // Rounding can leave the target a hair above the running sum.
  return last;
}

}  // namespace learning
