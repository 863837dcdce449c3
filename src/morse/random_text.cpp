#include "morse/random_text.h"

#include <cstddef>

namespace morse {

std::string RandomDraw(platform::Random& random, std::string_view text) {
  // The generator was seeded once at start-up: seeding it again from the
  // clock at every draw would repeat the draws made within one clock tick.
  std::string drawn;
  const std::size_t n = text.size();
  drawn.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t p = n;
    while (p >= n) p = static_cast<std::size_t>(static_cast<double>(n) * random.Next());
    drawn.push_back(text[p]);
  }
  return drawn;
}

std::string SpaceOut(std::string_view text) {
  std::string spaced;
  spaced.reserve(text.size() * 2);
  for (const char c : text) {
    spaced.push_back(c);
    spaced.push_back(' ');
  }
  if (!spaced.empty()) spaced.pop_back();
  return spaced;
}

}  // namespace morse
