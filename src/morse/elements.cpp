#include "morse/elements.h"

#include "core/text.h"

namespace morse {

std::vector<Element> CharacterElements(const core::Tables& tables, char c, const PassTiming& timing) {
  std::vector<Element> elements;
  if (c == ' ') {
    elements.push_back({ElementKind::kWordSpace, 4 * timing.dit});
  } else {
    std::string_view pattern = core::FindPattern(tables, c);
    if (pattern.empty()) pattern = "a";
    for (const char element : pattern) {
      // Only "i" is a dit: the table writes dahs as "a", but any other letter is one too.
      const bool dit = element == 'i';
      elements.push_back(dit ? Element{ElementKind::kDit, timing.dit}
                             : Element{ElementKind::kDah, timing.dah});
      elements.push_back({ElementKind::kGap, timing.dit});
    }
  }
  elements.push_back({ElementKind::kCharacterGap, 2 * timing.dit});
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
