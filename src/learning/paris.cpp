#include "learning/paris.h"

#include <algorithm>
#include <cmath>

namespace learning {

namespace {

constexpr double kUnitsInCharacters = 31;  // P A R I S: tones and the gaps inside
constexpr double kUnitsOfGaps = 19;        // 4 character gaps of 3, a word gap of 7

platform::Ticks TicksOfMs(double ms) { return platform::Ticks(ms / 1000.0 * platform::kTicksPerSecond); }

double ClampWpm(double wpm) {
  if (!(wpm >= kSlowestWpm)) return kSlowestWpm;  // NaN lands here too
  return std::min(wpm, kFastestWpm);
}

}  // namespace

ParisTiming TimingAt(double characterWpm, double effectiveWpm) {
  ParisTiming t;
  t.characterWpm = ClampWpm(characterWpm);
  t.effectiveWpm =
      effectiveWpm >= t.characterWpm || std::isnan(effectiveWpm) ? t.characterWpm : ClampWpm(effectiveWpm);
  t.ditMs = 1200 / t.characterWpm;
  t.dahMs = 3 * t.ditMs;
  t.elementGapMs = t.ditMs;
  // All the gaps of a standard word together, at the effective rate.
  const double gapsMs = 60000 / t.effectiveWpm - kUnitsInCharacters * t.ditMs;
  t.characterGapMs = gapsMs * 3 / kUnitsOfGaps;
  t.wordGapMs = gapsMs * 7 / kUnitsOfGaps;
  return t;
}

double StandardWordMs(const ParisTiming& timing) {
  return kUnitsInCharacters * timing.ditMs + 4 * timing.characterGapMs + timing.wordGapMs;
}

double SymbolMs(const core::Tables& tables, char symbol, const ParisTiming& timing) {
  const std::string_view pattern = core::FindPattern(tables, symbol);
  if (pattern.empty()) return 0;
  double ms = 0;
  for (const char element : pattern) ms += element == 'a' ? timing.dahMs : timing.ditMs;
  return ms + static_cast<double>(pattern.size() - 1) * timing.elementGapMs;
}

double TextMs(const core::Tables& tables, std::string_view text, const ParisTiming& timing) {
  double ms = 0;
  bool started = false;
  bool spaceBefore = false;
  for (const char c : text) {
    if (c == ' ') {
      spaceBefore = true;
      continue;
    }
    if (started) ms += spaceBefore ? timing.wordGapMs : timing.characterGapMs;
    ms += SymbolMs(tables, c, timing);
    started = true;
    spaceBefore = false;
  }
  return ms;
}

morse::PassTiming ParisPassTiming(const ParisTiming& timing) {
  morse::PassTiming pass = morse::TimingOfDit(TicksOfMs(timing.ditMs));
  // The elements close a character with 3 gap units; a stretched gap keeps
  // the proportion of the standard word, 3 : 7.
  const platform::Ticks unit =
      timing.characterGapMs > 3 * timing.ditMs ? TicksOfMs(timing.characterGapMs / 3) : pass.dit;
  if (unit != pass.dit) pass.gapUnit = unit;
  pass.wordSpace = 4 * unit;
  return pass;
}

}  // namespace learning
