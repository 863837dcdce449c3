#pragma once
// What the other stations in the band send, one over at a time: mostly the
// overs of rag-chew QSOs, now and then a contest station, from the same
// generators as the texts of --qso and --contest.

#include <string>

#include "learning/random_source.h"

namespace air {

// The text of an interfering station's next over, upper case, in symbols
// the trainer sends (a prosign as its one symbol, not in brackets).
std::string NextOverText(learning::SeededRandom& random);

}  // namespace air
