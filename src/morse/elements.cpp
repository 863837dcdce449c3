#include "morse/elements.h"

#include "core/text.h"

namespace morse {

double FarnsworthGapUnit(double dit, double slowDit) { return (52 * slowDit - 31 * dit) / 21; }

std::vector<Element> CharacterElements(const core::Tables& tables, char c, const PassTiming& timing) {
  std::vector<Element> elements;
  const bool stretched = timing.gapUnit > 0;
  const double unit = stretched ? timing.gapUnit : timing.dit;
  if (c == ' ') {
    elements.push_back({ElementKind::kWordSpace, 4 * unit});
    elements.push_back({ElementKind::kCharacterGap, 2 * unit});
    return elements;
  }
  std::string_view pattern = core::FindPattern(tables, c);
  if (pattern.empty()) pattern = "a";
  for (const char element : pattern) {
    // Only "i" is a dit: the table writes dahs as "a", but any other letter is one too.
    const bool dit = element == 'i';
    elements.push_back(dit ? Element{ElementKind::kDit, timing.dit} : Element{ElementKind::kDah, timing.dah});
    elements.push_back({ElementKind::kGap, timing.dit});
  }
  // Kept as 2 dits when not stretched, so the trainer's lengths stay exact to the last bit.
  elements.push_back({ElementKind::kCharacterGap, stretched ? 3 * unit - timing.dit : 2 * timing.dit});
  return elements;
}

std::vector<Element> TextElements(const core::Tables& tables, std::string_view text,
                                  const PassTiming& timing) {
  std::vector<Element> elements;
  for (const char c : text) {
    const std::vector<Element> character = CharacterElements(tables, core::Upper(c), timing);
    elements.insert(elements.end(), character.begin(), character.end());
  }
  return elements;
}

}  // namespace morse
