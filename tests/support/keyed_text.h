#pragma once
// Texts keyed by a simulated fist, for the decoder's tests: random words of
// the code table's symbols, and their marks and spaces at a speed, with
// Gaussian jitter on every element and gap, all from fixed seeds. The
// normal deviates come from std::mt19937_64, whose output the standard
// fixes, through Box-Muller, so every compiler gives the same timings.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"

namespace testing_support {

struct KeyedPart {
  bool mark = false;
  double ms = 0;
};

class Jitter {
 public:
  explicit Jitter(std::uint64_t seed) : random_(seed) {}
  double Uniform() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }
  double Normal() {
    const double u = 1 - Uniform();  // (0, 1]
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * Uniform());
  }
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }

 private:
  std::mt19937_64 random_;
};

// `symbols` symbols (spaces not counted) in words of 2 to 7, drawn from
// letters, digits, some punctuation and the prosigns.
inline std::string RandomText(std::uint64_t seed, int symbols) {
  constexpr std::string_view kDrawn = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?,./=+";
  Jitter draw(seed);
  std::string text;
  int left = symbols;
  while (left > 0) {
    const int word = std::min(left, 2 + static_cast<int>(draw.Below(6)));
    if (!text.empty()) text += ' ';
    for (int i = 0; i < word; ++i) text += kDrawn[draw.Below(kDrawn.size())];
    left -= word;
  }
  return text;
}

struct Fist {
  double ditMs = 60;
  double dah = 3;  // dits
  double elementGap = 1;
  double characterGap = 3;
  double wordGap = 7;
  double jitterDits = 0;  // sd of every element and gap, in dits
};

// The text keyed: every mark and every gap after it, the last character's
// gap included, so two keyings join into one.
inline std::vector<KeyedPart> KeyText(const core::Tables& tables, std::string_view text, const Fist& fist,
                                      Jitter& jitter) {
  std::vector<KeyedPart> parts;
  const auto add = [&](bool mark, double dits) {
    const double ms = (dits + fist.jitterDits * jitter.Normal()) * fist.ditMs;
    parts.push_back({mark, std::max(ms, 1.0)});
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const std::string_view pattern = core::FindPattern(tables, text[i]);
    for (std::size_t e = 0; e < pattern.size(); ++e) {
      add(true, pattern[e] == 'a' ? fist.dah : 1);
      if (e + 1 < pattern.size()) add(false, fist.elementGap);
    }
    const bool wordEnds = i + 1 < text.size() && text[i + 1] == ' ';
    add(false, wordEnds || i + 1 == text.size() ? fist.wordGap : fist.characterGap);
  }
  return parts;
}

}  // namespace testing_support
