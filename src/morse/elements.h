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
  // The unit of the silences between characters and words, when they are
  // stretched for Farnsworth spacing; 0 keeps them in dits, as the trainer
  // always sends.
  double gapUnit = 0;
};

// The gap unit that makes a standard word (PARIS and its word space: 31 dits
// of elements, 21 of gaps) last as long at `dit` as it would at `slowDit`,
// so characters keep their speed and only the spacing slows down.
double FarnsworthGapUnit(double dit, double slowDit);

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
// as a single dah. The silence after a character comes to 3 gap units (its
// last tone's own gap included) and a space adds 6 more: 9 between words.
std::vector<Element> CharacterElements(const core::Tables& tables, char c, const PassTiming& timing);
// A whole text, each character upper-cased first.
std::vector<Element> TextElements(const core::Tables& tables, std::string_view text,
                                  const PassTiming& timing);

}  // namespace morse
