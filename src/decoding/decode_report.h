#pragma once
// What a decode says about the sending: the text, the timing of the fist in
// dits (each element measured in the dit tracked when it was keyed, so a
// fist that drifts in speed is judged on its rhythm, not its drift), and,
// given the text that should have been sent, which characters went wrong.
//
// The decoded text is aligned with the intended one by the Koch course's
// copy alignment, so a character left out or added costs one error, not
// every one after it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/timing_decoder.h"
#include "learning/copy_alignment.h"

namespace decoding {

struct Spread {
  double mean = 0;  // dits
  double sd = 0;
  int count = 0;
};

struct TimingSummary {
  double wpm = 0;  // from the dits tracked
  std::optional<double> dahDitRatio;
  Spread dit;
  Spread dah;
  Spread elementGap;
  Spread characterGap;
  Spread wordGap;
};

// The targets a fist is judged against, in dits.
inline constexpr double kTargetDah = 3;
inline constexpr double kTargetElementGap = 1;
inline constexpr double kTargetCharacterGap = 3;
inline constexpr double kTargetWordGap = 7;

struct CharacterReport {
  char sent = 0;
  std::optional<char> decoded;  // none when missed
  learning::Mark mark = learning::Mark::kMissed;
  // The decoded character's own timing; none when missed.
  std::optional<TimingSummary> timing;
};

struct WorstCharacter {
  char symbol = 0;
  int sent = 0;   // times it was to be sent; 0 without an expected text
  int wrong = 0;  // of those, decoded wrong or missed
  // How far its elements and the gaps between them fell from 1 and 3 dits,
  // on average.
  double timingOff = 0;
};

struct ExpectedReport {
  std::string symbols;   // the intended text as trainer symbols
  int sent = 0;          // symbols, spaces not counted
  int errors = 0;        // substituted, swapped or missed
  int extra = 0;         // decoded symbols that stand for nothing sent
  double errorRate = 0;  // (errors + extra) / sent
  std::vector<CharacterReport> characters;
};

struct DecodeReport {
  std::string text;  // trainer symbols
  TimingSummary overall;
  std::optional<ExpectedReport> expected;
  std::vector<WorstCharacter> worst;  // worst first, kWorstShown at most
};

inline constexpr std::size_t kWorstShown = 5;

// `expected`: the intended text as trainer symbols ('+' for [AR]), words
// separated by spaces; none for a decode without one.
DecodeReport ReportOn(const Decoded& decoded, const std::optional<std::string>& expected);

TimingSummary SummaryOf(const std::vector<TimedPart>& parts);

}  // namespace decoding
