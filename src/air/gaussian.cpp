#include "air/gaussian.h"

#include <cmath>
#include <numbers>

namespace air {

double GaussianSource::Next() {
  if (hasSpare_) {
    hasSpare_ = false;
    return spare_;
  }
  // 1 - Unit() lies in (0, 1], so the logarithm is finite.
  const double radius = std::sqrt(-2.0 * std::log(1.0 - random_.Unit()));
  const double angle = 2.0 * std::numbers::pi * random_.Unit();
  spare_ = radius * std::sin(angle);
  hasSpare_ = true;
  return radius * std::cos(angle);
}

}  // namespace air
