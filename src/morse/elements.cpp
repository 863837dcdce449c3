/*
 * Turns characters into timed tones and silences and queues them on the sound device. TimingFor
 * and TimingOfDit fix the dit and dah lengths of a pass. CharacterElements expands one character
 * with that timing, and TextElements joins whole texts. QueueElements sends a list and returns the
 * mark of its last element.
 */
#include "morse/elements.h"

#include "core/text.h"

namespace morse {

float TimingFactor(int calibration) { return 3095.0f / static_cast<float>(calibration); }

// With gapUnit and wordSpace left zero, the gaps stay in dits and a space adds its default length.
PassTiming TimingOfDit(platform::Ticks dit) { return {dit, 3.0 * dit, {}, {}}; }

PassTiming TimingFor(int wpm, int calibration) {
  const float dit = TimingFactor(calibration) / static_cast<float>(wpm);
  return TimingOfDit(platform::Ticks(dit));
}

PassTiming TimingFor(const core::Settings& settings) { return TimingFor(settings.wpm, settings.calibration); }

platform::Ticks FarnsworthGapUnit(platform::Ticks dit, platform::Ticks slowDit) {
  // This solves 31 * dit + 21 * g = 52 * slowDit for g. Example: dit 21 and slowDit 42 give (2184
  // - 651) / 21 = 73, and 651 + 21 * 73 = 2184.
  return (52 * slowDit - 31 * dit) / 21;
}

std::vector<Element> CharacterElements(const core::Tables& tables, char c, const PassTiming& timing) {
  std::vector<Element> elements;
  const bool stretched = timing.gapUnit > platform::Ticks{};
  const platform::Ticks unit = stretched ? timing.gapUnit : timing.dit;
  if (c == ' ') {
    const bool asked = timing.wordSpace > platform::Ticks{};
    // By default a space adds 4 units plus the 2 of its character gap, which is 6. An asked
    // wordSpace has 2 units taken off, so the space adds exactly wordSpace.
    elements.push_back({ElementKind::kWordSpace, asked ? timing.wordSpace - 2 * unit : 4 * unit});
    elements.push_back({ElementKind::kCharacterGap, 2 * unit});
    return elements;
  }
  std::string_view pattern = core::FindPattern(tables, c);
  // A character with no pattern becomes one dah.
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

platform::AudioSeconds QueueElements(platform::Sound& sound, double frequencyHz,
                                     std::span<const Element> elements, const ElementQueued& queued) {
  // With nothing to queue, the sound already heard is returned as the mark.
  if (elements.empty()) return sound.Heard();
  platform::AudioSeconds mark;
  for (const Element& element : elements) {
    mark = element.IsTone() ? sound.QueueTone(frequencyHz, element.ticks) : sound.QueuePause(element.ticks);
    // The callback runs after each element is queued, so anything it queues lands behind that
    // element.
    if (queued) queued(element, mark);
  }
  return mark;
}

}  // namespace morse
