#pragma once
// The program's one pseudo-random generator, numbers evenly spread in [0, 1).
// It is seeded once; reseeding from the clock at every draw would make draws
// made in the same clock tick repeat each other.

#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  double Next() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace platform
