#pragma once
// Callsigns of the shapes heard on the air, for the ladder: an ITU prefix
// (one letter as in K1 or G3, two letters as in DL1 or VE3, or digit, letter
// as in 9A1 or 4X4), the area digit, and a suffix of one to three letters.
// The prefixes are real ones, weighted roughly as often as they come up in
// contest logs, so a student meets K, W, DL and JA far more than 3D2; each
// takes only the digits its country issues. About one call in nine is
// portable: /P, /M, /QRP, or operated abroad with the host country's main
// prefix before it (DL/G3ABC) or after it (G3ABC/DL), with the host's digit
// where it issues only one (HB9/G3ABC). Every character is one the trainer
// sends (letters, digits and the stroke).
//
// Draws go through SeededRandom's whole-number ranges only, so a seed gives
// the same calls everywhere.

#include <span>
#include <string>
#include <string_view>

#include "learning/random_source.h"

namespace learning {

struct ItuPrefix {
  std::string_view prefix;   // the letters, or digit and letter, before the area digit
  std::string_view digits;   // the area digits issued with it
  int weight;                // how often, relative to the others
  std::string_view country;  // the prefixes of one country share this
};

enum class Portable { kNone, kPortable, kMobile, kQrp, kHostBefore, kHostAfter };

// How often each form is drawn, in thousandths.
struct PortableShare {
  Portable form;
  int perMille;
};
inline constexpr PortableShare kPortableShares[] = {
    {Portable::kNone, 885}, {Portable::kPortable, 40},   {Portable::kMobile, 15},
    {Portable::kQrp, 10},   {Portable::kHostBefore, 30}, {Portable::kHostAfter, 20},
};

std::span<const ItuPrefix> ItuPrefixes();

// One callsign, upper case.
std::string NextCallsign(SeededRandom& random);

}  // namespace learning
