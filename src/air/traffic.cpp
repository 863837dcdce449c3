#include "air/traffic.h"

#include "learning/callsigns.h"

namespace air {

std::string NextOverText(learning::SeededRandom& random) {
  const std::string call = learning::NextCallsign(random);
  switch (random.Below(3)) {
    case 0: return "CQ CQ DE " + call + " " + call + " K";
    case 1: return "CQ CQ CQ DE " + call + " " + call + " " + call + " PSE K";
    default: return "CQ TEST " + call + " " + call;
  }
}

}  // namespace air
