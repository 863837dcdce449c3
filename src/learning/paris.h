#pragma once
// Speeds as the PARIS standard defines them, which is what other courses and
// clubs quote: a word is "PARIS " (50 dits: 31 inside its characters, 4
// character gaps of 3 and a word gap of 7), so at w words per minute a dit
// lasts 1200 / w ms. Farnsworth spacing keeps the characters at their speed
// and stretches only the 19 dits of gaps between characters and words, in the
// proportion 3 : 7, until a standard word lasts as long as it would at the
// slower effective speed (the formula of the ARRL's Farnsworth note). A
// student hears each character's rhythm at full speed from the start and
// gets the thinking time in the gaps.

#include <string_view>

#include "core/tables.h"
#include "morse/elements.h"

namespace learning {

// The speeds a timing accepts; others are brought into this range.
inline constexpr double kSlowestWpm = 1;
inline constexpr double kFastestWpm = 100;

struct ParisTiming {
  double characterWpm = 0;
  double effectiveWpm = 0;  // at most characterWpm
  double ditMs = 0;
  double dahMs = 0;           // 3 dits
  double elementGapMs = 0;    // 1 dit, inside a character
  double characterGapMs = 0;  // 3 dits, or stretched
  double wordGapMs = 0;       // 7 dits, or stretched

  bool operator==(const ParisTiming&) const = default;
};

// Characters at `characterWpm`, spaced so the overall rate is `effectiveWpm`.
// An effective speed at or above the character speed (or not a number) means
// no stretch; speeds out of range are clamped, so no input gives a zero or
// negative length.
ParisTiming TimingAt(double characterWpm, double effectiveWpm);
inline ParisTiming TimingAt(double wpm) { return TimingAt(wpm, wpm); }

// A standard word with its word gap: 60000 / effectiveWpm ms.
double StandardWordMs(const ParisTiming& timing);
// One character's tones and the gaps inside it, no gap after it; 0 for a
// symbol the table does not have.
double SymbolMs(const core::Tables& tables, char symbol, const ParisTiming& timing);
// A text as sent: character gaps between characters, a word gap for each
// run of spaces, none at the ends.
double TextMs(const core::Tables& tables, std::string_view text, const ParisTiming& timing);

// The trainer's elements timed to the standard: dits of ditMs, the gaps
// between characters and words stretched as `timing` has them, and a space
// closing a word with its 7 units rather than the trainer's 9.
morse::PassTiming ParisPassTiming(const ParisTiming& timing);

}  // namespace learning
