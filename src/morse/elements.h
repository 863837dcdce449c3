#pragma once
// Morse code as a list of timed elements. Only the code table and the
// timing go in, so the sender, the duration estimate and anything that
// renders Morse elsewhere count every length the same way.

#include <string_view>
#include <vector>

#include "core/tables.h"

namespace morse {

// The dit and dah lengths of one sending pass, in clock ticks.
struct PassTiming {
  double dit = 0;
  double dah = 0;
};

enum class ElementKind {
  kDit,           // a short tone; a code bar is drawn or a key taken after it
  kDah,           // a long tone; likewise
  kGap,           // the silence after every tone
  kWordSpace,     // the silence of a space character; its notice follows it
  kCharacterGap,  // the silence that closes every character, space or not
};

struct Element {
  ElementKind kind;
  double ticks;

  bool IsTone() const { return kind == ElementKind::kDit || kind == ElementKind::kDah; }
  bool operator==(const Element&) const = default;
};

// One character as it is already cased; one missing from the table is sent
// as a single dah.
std::vector<Element> CharacterElements(const core::Tables& tables, char c, const PassTiming& timing);
// A whole text, each character upper-cased first.
std::vector<Element> TextElements(const core::Tables& tables, std::string_view text,
                                  const PassTiming& timing);

}  // namespace morse
