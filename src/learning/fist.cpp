/*
 * Turns book-timed elements into hand-keyed ones. KeyByHand copies the list, sets each dah to the
 * fist's weight, then passes each tone and each run of silent elements through one normal draw
 * from StandardNormal, scaled by jitter times the dit and floored at kShortestKeyedDits dits.
 * Draws are taken from the caller's SeededRandom in element order.
 */
#include "learning/fist.h"

#include <algorithm>
#include <cmath>

namespace learning {

double StandardNormal(SeededRandom& random) {
  for (;;) {
    const double u = 2 * random.Unit() - 1;
    const double v = 2 * random.Unit() - 1;
    const double s = u * u + v * v;
    if (s > 0 && s < 1) return u * std::sqrt(-2 * std::log(s) / s);
  }
}

std::vector<morse::Element> KeyByHand(std::span<const morse::Element> elements, const Fist& fist,
                                      platform::Ticks dit, SeededRandom& random) {
  const platform::Ticks shortest = kShortestKeyedDits * dit;
  const auto keyed = [&](platform::Ticks length) {
    if (fist.jitter <= 0) return length;
    return std::max(length + StandardNormal(random) * fist.jitter * dit, shortest);
  };
  std::vector<morse::Element> out(elements.begin(), elements.end());
  for (std::size_t i = 0; i < out.size();) {
    if (out[i].IsTone()) {
      if (out[i].kind == morse::ElementKind::kDah) out[i].ticks = fist.weight * dit;
      out[i].ticks = keyed(out[i].ticks);
      ++i;
      continue;
    }
    std::size_t end = i;
    platform::Ticks silence;
    for (; end < out.size() && !out[end].IsTone(); ++end) silence += out[end].ticks;
    if (silence > platform::Ticks{}) {
      // One ratio for the whole run keeps its gaps in proportion: a run of 7 dits drawn to 7.7
      // gives a stretch of 1.1 for every element in it.
      const double stretch = keyed(silence) / silence;
      for (std::size_t k = i; k < end; ++k) out[k].ticks = out[k].ticks * stretch;
    }
    i = end;
  }
  return out;
}

}  // namespace learning
