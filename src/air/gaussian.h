#pragma once
// Gaussian numbers from a seed, the same on every machine: the uniform draws
// come from SeededRandom (whose engine the standard fixes) and the mapping is
// our own Box-Muller transform, where std::normal_distribution's is left to
// each library. Each pair of uniforms gives two numbers, handed out in turn.

#include <cstdint>

#include "learning/random_source.h"

namespace air {

class GaussianSource {
 public:
  explicit GaussianSource(std::uint64_t seed) : random_(seed) {}

  // A number of mean 0 and variance 1.
  double Next();
  // A uniform number in [0, 1), from the same stream.
  double Unit() { return random_.Unit(); }

 private:
  learning::SeededRandom random_;
  double spare_ = 0;
  bool hasSpare_ = false;
};

}  // namespace air
