#include "morse/elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/help_text.h"
#include "support/fakes.h"
#include "support/harness.h"

namespace {

using morse::Element;
using morse::ElementKind;
using platform::Ticks;

// Dit and dah lengths that cannot be mistaken for one another or for sums.
constexpr morse::PassTiming kTiming{Ticks(0.5), Ticks(1.7)};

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
  const Ticks dit(0.5);
  const Ticks slowDit(0.9);
  const Ticks unit = morse::FarnsworthGapUnit(dit, slowDit);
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
    Ticks ticks;
    for (const Element& e : morse::TextElements(tables, "PARIS ", timing)) ticks += e.ticks;
    return ticks.Count();
  };
  EXPECT_NEAR(length(stretched), (52 * slowDit).Count(), 1e-9);
  EXPECT_NEAR(length({slowDit, 3 * slowDit}), (52 * slowDit).Count(), 1e-9);
  // Without stretching, the trainer's own gaps to the last bit.
  EXPECT_EQ(morse::FarnsworthGapUnit(dit, dit), dit);
}

// The PARIS standard's word space: 7 units from the last tone of a word to
// the first of the next, plain or stretched, where the trainer has 9.
TEST(MorseElements, AWordSpaceOfTheTimingReplacesTheTrainersSixUnits) {
  const core::Tables tables = core::FilledTables();
  const Ticks dit(0.5);
  const Ticks unit = morse::FarnsworthGapUnit(dit, Ticks(0.9));
  const auto silenceBetween = [&](const morse::PassTiming& timing) {
    Ticks silence;
    int tones = 0;
    for (const Element& e : morse::TextElements(tables, "T E", timing)) {
      tones += e.IsTone() ? 1 : 0;
      if (tones == 1 && !e.IsTone()) silence += e.ticks;
    }
    return silence;
  };
  struct Case {
    const char* name;
    morse::PassTiming timing;
    Ticks between;
  };
  const Case cases[] = {
      {"trainer", {dit, 3 * dit, {}, {}}, 9 * dit},
      {"PARIS", {dit, 3 * dit, {}, 4 * dit}, 7 * dit},
      {"trainer, stretched", {dit, 3 * dit, unit, {}}, 9 * unit},
      {"PARIS, stretched", {dit, 3 * dit, unit, 4 * unit}, 7 * unit},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(silenceBetween(c.timing).Count(), c.between.Count(), 1e-12) << c.name;
  const std::vector<Element> space = morse::CharacterElements(tables, ' ', cases[1].timing);
  EXPECT_EQ(space, (std::vector<Element>{{ElementKind::kWordSpace, 2 * dit},
                                         {ElementKind::kCharacterGap, 2 * dit}}));
}

// The dit is kept in single precision, as the trainer always kept it: worked
// out in double it would differ from the eighth digit on, and so would every
// length in a stored result or a rendered file.
TEST(PassTiming, FollowsSpeedAndCalibrationInSinglePrecision) {
  struct Case {
    int wpm;
    int calibration;
    float factor;
    float dit;
  };
  const Case cases[] = {
      {30, 180, 17.1944447f, 0.573148131f}, {30, 200, 15.4750004f, 0.515833318f},
      {12, 180, 17.1944447f, 1.43287039f},  {40, 180, 17.1944447f, 0.429861128f},
      {5, 100, 30.9500008f, 6.19000006f},   {40, 300, 10.3166666f, 0.257916659f},
  };
  for (const Case& c : cases) {
    const morse::PassTiming timing = morse::TimingFor(c.wpm, c.calibration);
    EXPECT_EQ(morse::TimingFactor(c.calibration), c.factor) << c.calibration;
    EXPECT_EQ(timing.dit.Count(), static_cast<double>(c.dit)) << c.wpm << " wpm, " << c.calibration;
    EXPECT_EQ(timing.dah, 3 * timing.dit) << c.wpm << " wpm, " << c.calibration;
    EXPECT_EQ(timing.gapUnit, Ticks()) << c.wpm << " wpm, " << c.calibration;
  }
  core::Settings settings;
  settings.wpm = 12;
  settings.calibration = 200;
  EXPECT_EQ(morse::TimingFor(settings).dit, morse::TimingFor(12, 200).dit);
}

TEST(QueueElements, QueuesTonesAndSilencesInOrderAndGivesEachMark) {
  testing_support::FakeClock clock;
  testing_support::RecordingSound sound(clock);
  using testing_support::SoundEvent;
  const std::vector<Element> elements = Written("._-_|");
  std::vector<platform::AudioSeconds> marks;
  const platform::AudioSeconds end = morse::QueueElements(
      sound, 600, elements, [&](const Element&, platform::AudioSeconds mark) { marks.push_back(mark); });

  const std::vector<SoundEvent> expected{
      {SoundEvent::kTone, 600, kTiming.dit, {}},    {SoundEvent::kPause, 0, kTiming.dit, {}},
      {SoundEvent::kTone, 600, kTiming.dah, {}},    {SoundEvent::kPause, 0, kTiming.dit, {}},
      {SoundEvent::kPause, 0, 2 * kTiming.dit, {}},
  };
  EXPECT_EQ(sound.events, expected);
  ASSERT_EQ(marks.size(), elements.size());
  Ticks queued;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    queued += elements[i].ticks;
    EXPECT_NEAR(marks[i].Count(), platform::ToAudioSeconds(queued).Count(), 1e-12) << i;
  }
  EXPECT_EQ(end, marks.back());
  EXPECT_EQ(clock.Now(), 0) << "queueing does not wait";
}

TEST(QueueElements, NothingToQueueIsHeardNow) {
  testing_support::FakeClock clock;
  testing_support::RecordingSound sound(clock);
  sound.WaitHeard(sound.QueuePause(Ticks(18.2)));
  EXPECT_EQ(morse::QueueElements(sound, 600, {}), platform::AudioSeconds(1));
  EXPECT_EQ(sound.events.size(), 1u);
}

// The help page on the speed of the code names the silence between words in
// dits ("... and nine between words"): it must be the one the sender makes.
TEST(MorseElements, SpeedHelpNamesTheWordGapTheSenderMakes) {
  testing_support::Harness h;
  int row = 6;
  core::ShowHelpSection(h.app, core::HelpSection::kSpeed, row);
  std::string page;
  for (int r = 6; r < row; ++r) page += h.RowText(r) + " ";
  const std::size_t at = page.find(" between words");
  ASSERT_NE(at, std::string::npos) << page;
  const std::size_t start = page.rfind(' ', at - 1) + 1;
  const std::string named = page.substr(start, at - start);
  const std::vector<std::string> numbers = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                            "seven", "eight", "nine", "ten",   "eleven", "twelve"};
  const auto found = std::find(numbers.begin(), numbers.end(), named);
  ASSERT_NE(found, numbers.end()) << named;

  // The silence from the end of one word's last tone to the next word's first.
  const core::Tables tables = core::FilledTables();
  Ticks silence;
  int tones = 0;
  for (const Element& e : morse::TextElements(tables, "E E", kTiming)) {
    if (e.kind == ElementKind::kDit || e.kind == ElementKind::kDah) {
      if (++tones == 2) break;
    } else if (tones == 1) {
      silence += e.ticks;
    }
  }
  EXPECT_NEAR(silence.Count() / kTiming.dit.Count(), static_cast<double>(found - numbers.begin()), 1e-9);
}

}  // namespace
