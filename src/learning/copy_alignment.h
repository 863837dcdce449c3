#pragma once
// Copy taken down while groups play is compared with what was sent by an
// edit-distance alignment over the whole session, not position by position:
// one dropped character would otherwise make every later one wrong, which
// tells the student nothing. Each sent symbol ends up right, heard as
// another symbol (a substitution, the "sent X, heard Y" a confusion count
// takes), swapped with its neighbour, or missed; copied symbols that stand
// for nothing sent are extra.
//
// Costs: a substitution, a missed or an extra symbol, and two neighbours
// swapped each cost 1 (the optimal-string-alignment form of Damerau's
// distance, so "MK" for "KM" is one slip, not two confusions). The space
// between groups is aligned too, so a group left out is missed as a whole
// instead of being smeared over its neighbours; a space never stands for a
// symbol, and a missing or extra space costs 1 like any character. Runs of
// spaces in the copy count as one. Of alignments with as few edits, the one
// with the fewest substitutions is taken: a confusion is only counted where
// no equally short explanation does without it ("KR US T" for "KM SU AT" is
// M heard as R, S and U swapped and A missed, not M missed and two
// confusions). Remaining ties go to the one read from the end that prefers a
// match or substitution, then a swap, then a missed symbol, so the result is
// always the same.
//
// The alignment follows the straight line from the start of both texts to
// their ends, within a band of the difference in their lengths and
// kAlignmentBand characters more either side (kLongestDrift at the most):
// time and memory grow with the session's length times that band, not its
// square, and a copy that falls further out of step is not followed. Copy
// more than kMostExtra characters beyond the sent text's length is extra as
// a whole, so a pasted novel cannot stall the check.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morse/copy_check.h"

namespace learning {

inline constexpr std::ptrdiff_t kAlignmentBand = 48;  // eight groups with their spaces
inline constexpr std::ptrdiff_t kLongestDrift = 1000;
inline constexpr std::size_t kMostExtra = 512;

enum class Mark {
  kRight,
  kSubstituted,  // copied as another symbol
  kSwapped,      // copied, but in the other's place: "MK" for "KM"
  kMissed,       // nothing copied for it
};

struct AlignedSymbol {
  char sent = 0;
  std::optional<char> copied;  // what stands in its place in the copy; none when missed
  Mark mark = Mark::kMissed;

  bool Right() const { return mark == Mark::kRight; }
  // Sent as one symbol and heard as another: what a confusion count takes.
  bool Confused() const { return mark == Mark::kSubstituted; }
  bool operator==(const AlignedSymbol&) const = default;
};

struct Alignment {
  std::vector<AlignedSymbol> symbols;  // one per symbol sent, in order
  std::string extra;                   // copied symbols that stand for nothing sent

  int RightCount() const;
};

// `sent`: the session's symbols, groups separated by spaces; `copied`: the
// copy as symbol characters, letters in either case.
Alignment AlignCopy(std::string_view sent, std::string_view copied);

// The alignment as the outcomes every other service gives, one per symbol
// sent, for the statistics: the first answer is the copied symbol where it
// was right or heard as another, and none where the symbol was missed or
// swapped (a slip of order, not of hearing, so no confusion is counted).
// Koch copy is taken down while the groups play: no repeats, no response time.
std::vector<morse::CharacterOutcome> OutcomesOf(const Alignment& alignment);

}  // namespace learning
