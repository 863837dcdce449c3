#include "learning/random_source.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
  if (weights.empty()) return 0;
  double total = 0;
  for (const double w : weights) total += usable(w);
  if (!(total > 0) || !std::isfinite(total)) return static_cast<std::size_t>(Below(weights.size()));
  // Each weight as whole units of 2^-40 of the total: a weight a hair
  // different in its last bit, from a compiler that fused a multiply and an
  // add, still gives the same units, and the draw itself is whole numbers.
  // A positive weight keeps at least one unit.
  std::vector<std::uint64_t> units(weights.size());
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const double w = usable(weights[i]);
    if (w == 0) continue;
    units[i] = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(w / total * 0x1.0p40)));
    sum += units[i];
  }
  std::uint64_t at = Below(sum);
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (at < units[i]) return i;
    at -= units[i];
  }
  return units.size() - 1;  // not reached: the units add up to sum
}

}  // namespace learning
