#include "morse/elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using morse::Element;
using morse::ElementKind;

// Dit and dah lengths that cannot be mistaken for one another or for sums.
constexpr morse::PassTiming kTiming{0.5, 1.7};

// Elements written out: '.' dit, '-' dah, '_' the gap after a tone,
// ' ' a word space, '|' the character gap.
std::vector<Element> Written(std::string_view code) {
  std::vector<Element> elements;
  for (const char e : code) {
    switch (e) {
      case '.': elements.push_back({ElementKind::kDit, kTiming.dit}); break;
      case '-': elements.push_back({ElementKind::kDah, kTiming.dah}); break;
      case '_': elements.push_back({ElementKind::kGap, kTiming.dit}); break;
      case ' ': elements.push_back({ElementKind::kWordSpace, 4 * kTiming.dit}); break;
      default: elements.push_back({ElementKind::kCharacterGap, 2 * kTiming.dit}); break;
    }
  }
  return elements;
}

TEST(MorseElements, TurnTextIntoTimedTonesAndSilences) {
  struct Case {
    std::string_view text;
    std::string_view code;
  };
  const Case cases[] = {
      {"", ""},
      {"E", "._|"},
      {"e", "._|"},  // upper-cased first
      {"A", "._-_|"},
      {"ET", "._|-_|"},
      {"E E", "._| |._|"},
      {"  ", " | |"},
      {"!", "._._._._._._._._|"},    // the error sign, eight dits
      {"*", "._._._-_-_-_._._._|"},  // SOS as one character
      {"&", "-_|"},                  // not in the table: one dah
  };
  const core::Tables tables = core::FilledTables();
  for (const Case& c : cases) {
    EXPECT_EQ(morse::TextElements(tables, c.text, kTiming), Written(c.code)) << '"' << c.text << '"';
  }
}

TEST(MorseElements, ACharacterIsTakenAsItIsCased) {
  const core::Tables tables = core::FilledTables();
  EXPECT_EQ(morse::CharacterElements(tables, 'E', kTiming), Written("._|"));
  EXPECT_EQ(morse::CharacterElements(tables, 'e', kTiming), Written("-_|"));  // not in the table
  EXPECT_EQ(morse::CharacterElements(tables, ' ', kTiming), Written(" |"));
}

// Farnsworth spacing: tones and the gaps inside a character keep the fast
// dit; a character ends after 3 gap units and a word after 9, so "PARIS "
// lasts exactly as long as at the slow speed.
TEST(MorseElements, FarnsworthStretchesOnlyTheGapsBetweenCharactersAndWords) {
  const core::Tables tables = core::FilledTables();
  const double dit = 0.5;
  const double slowDit = 0.9;
  const double unit = morse::FarnsworthGapUnit(dit, slowDit);
  const morse::PassTiming stretched{dit, 3 * dit, unit};

  const std::vector<Element> a = morse::TextElements(tables, "A ", stretched);
  const std::vector<Element> expected = {
      {ElementKind::kDit, dit},
      {ElementKind::kGap, dit},
      {ElementKind::kDah, 3 * dit},
      {ElementKind::kGap, dit},
      {ElementKind::kCharacterGap, 3 * unit - dit},
      {ElementKind::kWordSpace, 4 * unit},
      {ElementKind::kCharacterGap, 2 * unit},
  };
  EXPECT_EQ(a, expected);

  const auto length = [&](const morse::PassTiming& timing) {
    double ticks = 0;
    for (const Element& e : morse::TextElements(tables, "PARIS ", timing)) ticks += e.ticks;
    return ticks;
  };
  EXPECT_NEAR(length(stretched), 52 * slowDit, 1e-9);
  EXPECT_NEAR(length({slowDit, 3 * slowDit}), 52 * slowDit, 1e-9);
  // Without stretching, the trainer's own gaps to the last bit.
  EXPECT_EQ(morse::FarnsworthGapUnit(dit, dit), dit);
}

}  // namespace
