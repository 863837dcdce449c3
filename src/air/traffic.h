#pragma once
// What the other stations in the band send, one over at a time. For now
// they call CQ; a generator of whole QSOs or contest exchanges can take this
// function's place without anything else changing.

#include <string>

#include "learning/random_source.h"

namespace air {

// The text of an interfering station's next over, upper case, in symbols
// the trainer sends.
std::string NextOverText(learning::SeededRandom& random);

}  // namespace air
