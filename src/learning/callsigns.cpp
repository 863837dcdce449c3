/*
 * Makes random callsigns from a weighted table of real prefixes. Each call draws, in order, a
 * prefix by weight, an area digit from that prefix's list, a suffix length by thousandths, the
 * suffix letters and a portable form. The abroad forms then draw prefixes until one from another
 * country comes up. Every draw is SeededRandom::Below, so a seed fixes the calls, and changing the
 * table or the order of draws changes every call after it. The first prefix listed for a country
 * serves as that country's main prefix when it is the host.
 */
#include "learning/callsigns.h"

#include <algorithm>
#include <array>

namespace learning {

namespace {

// clang-format off
constexpr std::array kPrefixes{
    // One letter.
    ItuPrefix{"K", "0123456789", 100, "US"}, ItuPrefix{"W", "0123456789", 100, "US"}, ItuPrefix{"N", "0123456789", 60, "US"},
    ItuPrefix{"G", "0134678", 30, "GB"},     ItuPrefix{"M", "0167", 20, "GB"},         ItuPrefix{"F", "14568", 30, "FR"},
    ItuPrefix{"I", "12345678", 15, "IT"},    ItuPrefix{"R", "0123456789", 25, "RU"},
    // Two letters.
    ItuPrefix{"AA", "0123456789", 15, "US"}, ItuPrefix{"KB", "0123456789", 10, "US"}, ItuPrefix{"KC", "0123456789", 10, "US"},
    ItuPrefix{"KD", "0123456789", 10, "US"}, ItuPrefix{"WA", "0123456789", 10, "US"}, ItuPrefix{"WB", "0123456789", 10, "US"},
    ItuPrefix{"KH", "6", 3, "KH6"},           ItuPrefix{"KL", "7", 3, "KL7"},           ItuPrefix{"KP", "4", 3, "KP4"},
    ItuPrefix{"DL", "0123456789", 50, "DE"}, ItuPrefix{"DK", "0123456789", 20, "DE"}, ItuPrefix{"DJ", "0123456789", 10, "DE"},
    ItuPrefix{"PA", "0123456789", 20, "NL"}, ItuPrefix{"PD", "0123456789", 8, "NL"},  ItuPrefix{"ON", "2345678", 15, "ON"},
    ItuPrefix{"EA", "12345678", 25, "EA"},   ItuPrefix{"CT", "1237", 6, "CT"},        ItuPrefix{"IK", "0123456789", 15, "IT"},
    ItuPrefix{"OK", "12", 15, "OK"},         ItuPrefix{"OM", "235678", 8, "OM"},      ItuPrefix{"SP", "123456789", 25, "SP"},
    ItuPrefix{"OH", "0123456789", 15, "OH"}, ItuPrefix{"SM", "01234567", 15, "SM"},   ItuPrefix{"LA", "123456789", 8, "LA"},
    ItuPrefix{"OZ", "123456789", 8, "OZ"},   ItuPrefix{"ES", "12345678", 5, "ES"},    ItuPrefix{"YL", "23", 5, "YL"},
    ItuPrefix{"LY", "12345", 6, "LY"},       ItuPrefix{"YO", "23456789", 8, "YO"},    ItuPrefix{"LZ", "12345", 6, "LZ"},
    ItuPrefix{"HA", "1235678", 8, "HA"},     ItuPrefix{"HB", "9", 10, "HB"},          ItuPrefix{"UA", "0134569", 30, "RU"},
    ItuPrefix{"UR", "0123456789", 10, "UR"}, ItuPrefix{"EW", "12345678", 4, "EW"},    ItuPrefix{"JA", "0123456789", 40, "JP"},
    ItuPrefix{"JH", "0123456789", 10, "JP"}, ItuPrefix{"JR", "0123456789", 8, "JP"},  ItuPrefix{"BG", "123456789", 6, "BG"},
    ItuPrefix{"HL", "12345", 6, "HL"},       ItuPrefix{"VK", "12345678", 15, "VK"},   ItuPrefix{"ZL", "1234", 8, "ZL"},
    ItuPrefix{"VU", "23", 4, "VU"},          ItuPrefix{"YB", "0123456789", 5, "YB"},  ItuPrefix{"VE", "123456789", 20, "CA"},
    ItuPrefix{"VA", "2367", 8, "CA"},        ItuPrefix{"XE", "123", 4, "XE"},         ItuPrefix{"PY", "12345678", 15, "PY"},
    ItuPrefix{"LU", "123456789", 8, "LU"},   ItuPrefix{"CE", "1234", 4, "CE"},        ItuPrefix{"ZS", "123456", 6, "ZS"},
    // Digit and letter.
    ItuPrefix{"9A", "123456789", 8, "9A"},   ItuPrefix{"4X", "146", 4, "4X"},         ItuPrefix{"4Z", "145", 2, "4Z"},
    ItuPrefix{"3D", "2", 1, "3D"},           ItuPrefix{"5B", "4", 2, "5B"},           ItuPrefix{"9H", "1", 2, "9H"},
    ItuPrefix{"9K", "2", 1, "9K"},           ItuPrefix{"4L", "15", 2, "4L"},          ItuPrefix{"9M", "268", 2, "9M"},
    ItuPrefix{"2E", "01", 6, "GB"},          ItuPrefix{"3V", "8", 1, "3V"},           ItuPrefix{"5Z", "4", 1, "5Z"},
};
// clang-format on

// Suffix lengths 1, 2 and 3 in thousandths: most calls issued today have
// three letters; short ones are old or special.
constexpr std::array kSuffixLengths{80, 320, 600};

template <typename Item, std::size_t N, typename Weight>
const Item& PickWeighted(SeededRandom& random, const std::array<Item, N>& items, Weight weight) {
  std::uint64_t total = 0;
  for (const Item& item : items) total += static_cast<std::uint64_t>(weight(item));
  std::uint64_t at = random.Below(total);
  for (const Item& item : items) {
    const auto w = static_cast<std::uint64_t>(weight(item));
    if (at < w) return item;
    at -= w;
  }
  return items.back();
}

// Each character of `from` is equally likely.
char Pick(SeededRandom& random, std::string_view from) { return from[random.Below(from.size())]; }

Portable PickPortable(SeededRandom& random) {
  // The shares sum to 885+40+15+10+30+20 = 1000, so a draw below 1000 always lands on a form. A
  // draw of 900 passes kNone leaving 15, under 40, giving /P.
  std::uint64_t at = random.Below(1000);
  for (const PortableShare& share : kPortableShares) {
    const auto w = static_cast<std::uint64_t>(share.perMille);
    if (at < w) return share.form;
    at -= w;
  }
  return Portable::kNone;
}

}  // namespace

std::span<const ItuPrefix> ItuPrefixes() { return kPrefixes; }

std::string NextCallsign(SeededRandom& random) {
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const ItuPrefix& home = PickWeighted(random, kPrefixes, [](const ItuPrefix& p) { return p.weight; });
  std::string call(home.prefix);
  call += Pick(random, home.digits);
  const std::array lengths{1, 2, 3};
  std::size_t which = 0;
  // The suffix lengths sum to 80+320+600 = 1000, so the walk stops within the array. A draw of 350
  // passes length 1 leaving 270, under 320, so the suffix has two letters.
  std::uint64_t at = random.Below(1000);
  while (at >= static_cast<std::uint64_t>(kSuffixLengths[which]))
    at -= static_cast<std::uint64_t>(kSuffixLengths[which++]);
  for (int i = 0; i < lengths[which]; ++i) call += Pick(random, kLetters);

  const Portable form = PickPortable(random);
  // kNone goes through this branch as well, appending nothing.
  if (form != Portable::kHostBefore && form != Portable::kHostAfter) {
    if (form == Portable::kPortable) call += "/P";
    if (form == Portable::kMobile) call += "/M";
    if (form == Portable::kQrp) call += "/QRP";
    return call;
  }
  // Abroad: the host country's main prefix (its first in the table), with
  // its digit where it issues only one (HB9/G3ABC), as the host's own calls
  // always carry it.
  const ItuPrefix* host = &home;
  // Prefixes are redrawn by weight until the country differs from home. Each redraw uses up random
  // numbers, so later calls from the same seed shift too.
  while (host->country == home.country) {
    host = &PickWeighted(random, kPrefixes, [](const ItuPrefix& p) { return p.weight; });
  }
  // The drawn host is swapped for its country's first entry, which find_if always finds because
  // the host came from the table. A drawn WA becomes K, with no digit added since K lists ten,
  // while HB lists only 9 and becomes HB9.
  host = &*std::find_if(kPrefixes.begin(), kPrefixes.end(),
                        [&](const ItuPrefix& p) { return p.country == host->country; });
  std::string hostPrefix(host->prefix);
  if (host->digits.size() == 1) hostPrefix += host->digits;
  // For home G3ABC and host HB, kHostBefore gives "HB9/G3ABC" and kHostAfter gives "G3ABC/HB9".
  return form == Portable::kHostBefore ? hostPrefix + "/" + call : call + "/" + hostPrefix;
}

}  // namespace learning
