/*
 * Tests SendCharacter, which queues one character's tones and silences on the recording sound.
 * Depending on its arguments it draws a bar per element on row 21, or in checking modes marks a
 * space with a notice and a chirp. While the display is off, it reads and echoes at most one typed
 * key per element and returns the keys taken. The harness's fake clock is also the audio clock, so
 * keys pressed at set times arrive during chosen elements. TextDuration, which counts dit units
 * the same way, and HeldEscapeAbort are tested as well.
 */
#include "morse/sender.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using morse::SendMode;
using platform::Ticks;
using testing_support::Harness;
using testing_support::SoundEvent;

// Timing comes from the app's default speed and calibration settings.
morse::PassTiming DefaultTiming(const Harness& h) { return morse::TimingFor(h.app.settings); }

// A dit on the audio clock, which is the fake clock.
double DitSeconds(const Harness& h) { return platform::ToAudioSeconds(DefaultTiming(h).dit).Count(); }

// The events one character must produce, from its written-out pattern.
std::vector<SoundEvent> ExpectedEvents(std::string_view pattern, Ticks dit, double frequency) {
  std::vector<SoundEvent> events;
  for (const char element : pattern) {
    events.push_back({SoundEvent::kTone, frequency, element == '.' ? dit : 3.0 * dit, {}});
    events.push_back({SoundEvent::kPause, 0, dit, {}});
  }
  events.push_back({SoundEvent::kPause, 0, 2 * dit, {}});
  return events;
}

// By default the tone is at 550 and a dit lasts about 0.5731 ticks; the last pause is two dits.
TEST(SendCharacter, ADitIsTheDefaultSpeedsLengthAndTheCharacterGapFollows) {
  Harness h;
  morse::SendCharacter(h.app, 'E', DefaultTiming(h), SendMode::kSendOnly, false);
  ASSERT_EQ(h.sound.events.size(), 3u);
  EXPECT_EQ(h.sound.events[0].kind, SoundEvent::kTone);
  EXPECT_EQ(h.sound.events[0].frequency, 550);
  EXPECT_NEAR(h.sound.events[0].ticks.Count(), 0.5731, 1e-4);
  EXPECT_NEAR(h.sound.events[1].ticks.Count(), 0.5731, 1e-4);
  EXPECT_NEAR(h.sound.events[2].ticks.Count(), 1.1463, 1e-4);
}

TEST(SendCharacter, SoundsEachCharacterAsItsPatternWithoutGapsInside) {
  struct Case {
    char c;
    std::string_view pattern;
  };
  // Characters not in the table, '&' and '#', sound as one dah.
  const Case cases[] = {
      {'E', "."},         {'A', ".-"}, {'!', "........"},  // the error sign
      {'*', "...---..."},                                  // SOS as one character
      {'&', "-"},                                          // not in the table: one long element
      {'#', "-"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.app.settings.frequency = 700;
    morse::SendCharacter(h.app, c.c, DefaultTiming(h), SendMode::kSendOnly, false);
    EXPECT_EQ(h.sound.events, ExpectedEvents(c.pattern, DefaultTiming(h).dit, 700)) << "character " << c.c;
  }
}

// In group-check mode a space is four plus two dits of silence and shows no notice.
TEST(SendCharacter, ASpaceIsSixDitsOfSilence) {
  Harness h;
  morse::SendCharacter(h.app, ' ', DefaultTiming(h), SendMode::kGroupCheck, false);
  const Ticks dit = DefaultTiming(h).dit;
  const std::vector<SoundEvent> expected{{SoundEvent::kPause, 0, 4 * dit, {}},
                                         {SoundEvent::kPause, 0, 2 * dit, {}}};
  EXPECT_EQ(h.sound.events, expected);
  EXPECT_EQ(h.RowText(21), std::string(80, ' '));
}

TEST(SendCharacter, ASpaceInTheCheckingModesShowsTheNoticeAndChirps) {
  for (const SendMode mode : {SendMode::kChecked, SendMode::kSendOnly}) {
    Harness h;
    morse::SendCharacter(h.app, ' ', DefaultTiming(h), mode, false);
    const Ticks dit = DefaultTiming(h).dit;
    const auto& events = h.sound.events;
    // 4-dit silence, chirp 400..7000 in steps of 50, then the 2-dit gap.
    ASSERT_EQ(events.size(), 2u + 133u) << "mode " << static_cast<int>(mode);
    EXPECT_EQ(events.front(), (SoundEvent{SoundEvent::kPause, 0, 4 * dit, {}}));
    EXPECT_EQ(events[1], (SoundEvent{SoundEvent::kTone, 400, Ticks(30.0 / 400), {}}));
    EXPECT_EQ(events[133], (SoundEvent{SoundEvent::kTone, 7000, Ticks(30.0 / 7000), {}}));
    EXPECT_EQ(events.back(), (SoundEvent{SoundEvent::kPause, 0, 2 * dit, {}}));
    EXPECT_EQ(h.Text(21, 10, 41), " BLANK SPACE = PRESS <SPACEBAR> ");
    // The notice is drawn in the emphasis colour on background 7, and the foreground is then
    // restored to light grey.
    EXPECT_EQ(h.Fore(21, 10), static_cast<int>(h.app.colours.emphasisFore));
    EXPECT_EQ(h.Back(21, 10), 7);
    EXPECT_EQ(h.app.screen.Fore(), platform::Colour::kLightGrey);
  }
}

TEST(SendCharacter, DrawsABarPerElementWhenTheDisplayIsOn) {
  struct Case {
    char c;
    std::string_view row21;  // columns 10 to 30, '#' a bar cell
  };
  // A dit is 3 cells, its following gap 3 blank cells and a dah 9 cells, as in "A". A space draws
  // nothing.
  const Case cases[] = {
      {'T', "#########            "},
      {'A', "###   #########      "},
      {'&', "#########            "},
      {' ', "                     "},
  };
  for (const Case& c : cases) {
    Harness h;
    h.screen.Locate(21, 1);
    h.screen.Print(std::string(80, 'x'));  // left over from the previous character
    morse::SendCharacter(h.app, c.c, DefaultTiming(h), SendMode::kGroupCheck, true);
    std::string bars;
    for (int col = 10; col <= 30; ++col) bars += h.Back(21, col) == 7 ? '#' : ' ';
    EXPECT_EQ(bars, c.row21) << "character " << c.c;
    // No text is left on the row, so the bars are background colour only, and the earlier x's are
    // gone.
    EXPECT_EQ(h.RowText(21), std::string(80, ' ')) << "character " << c.c;
    EXPECT_EQ(h.Fore(21, 10), c.c == ' ' ? 7 : static_cast<int>(h.app.colours.accentFore));
  }
}

TEST(SendCharacter, EachBarIsDrawnWhenItsToneHasBeenHeard) {
  Harness h;
  const auto barCells = [&] {
    int cells = 0;
    for (int col = 10; col <= 30; ++col) cells += h.Back(21, col) == 7 ? 1 : 0;
    return cells;
  };
  // Before each wait for the sound: the time and the bar cells drawn by then.
  std::vector<std::pair<double, int>> seen;
  h.sound.SetBeforeWait([&] { seen.emplace_back(h.clock.Now(), barCells()); });
  morse::SendCharacter(h.app, 'A', DefaultTiming(h), SendMode::kGroupCheck, true);
  const double dit = DitSeconds(h);
  // The whole character is queued at once; the dit's bar follows its tone,
  // the dah's bar its tone after the gap.
  EXPECT_EQ(h.sound.events.size(), 5u);
  // Waits happen at 0 with nothing drawn, after the dit at one dit with 3 cells, and after the dah
  // at 1 + 1 + 3 = 5 dits with 12 cells.
  const std::vector<std::pair<double, int>> expected{{0, 0}, {dit, 3}, {5 * dit, 12}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(seen[i].first, expected[i].first, 1e-9) << i;
    EXPECT_EQ(seen[i].second, expected[i].second) << i;
  }
  // The clock ends at 5 + 1 + 2 = 8 dits: the dah's gap and the character gap are waited out too.
  EXPECT_NEAR(h.clock.Now(), 8 * dit, 1e-9);
}

TEST(SendCharacter, TakesOneKeyPerElementWhileTheDisplayIsOff) {
  Harness h;
  const double ditSeconds = DitSeconds(h);
  h.screen.Locate(12, 5);
  // Both keys arrive during the only element of "T"; the second must wait.
  h.PressAt(ditSeconds, "q");
  h.PressAt(ditSeconds, "w");
  // Only the first key is taken, upper-cased and echoed at the cursor; the second stays queued.
  EXPECT_EQ(morse::SendCharacter(h.app, 'T', DefaultTiming(h), SendMode::kChecked, false), "Q");
  EXPECT_EQ(h.Text(12, 5, 6), "Q ");
  EXPECT_EQ(h.keyboard.Pending(), 1u);
}

TEST(SendCharacter, AKeyDuringTheLastElementIsTakenBeforeTheCharacterGap) {
  Harness h;
  const double ditSeconds = DitSeconds(h);
  // "A": dit, gap, dah; the key comes during the dah.
  h.PressAt(2.5 * ditSeconds, "k");
  EXPECT_EQ(morse::SendCharacter(h.app, 'A', DefaultTiming(h), SendMode::kTest, false), "K");
}

TEST(SendCharacter, DropsExtendedKeysAndEchoesEnterAsALineEnd) {
  Harness h;
  h.screen.Locate(6, 3);
  // "S" has three elements and takes three keys. Left is dropped, and Enter is returned as "\r"
  // and moves the echo to the next line, so "B" lands at row 7, column 1.
  h.Press(platform::keys::kLeft).Press(platform::keys::kEnter).Press("b");
  EXPECT_EQ(morse::SendCharacter(h.app, 'S', DefaultTiming(h), SendMode::kTest, false), "\rB");
  EXPECT_EQ(h.Text(7, 1, 1), "B");
  EXPECT_EQ(h.Text(6, 3, 3), " ");
}

TEST(SendCharacter, TakesNoKeysWhileDrawingBars) {
  Harness h;
  h.Press("x");
  // With bars drawn, no key is read, so the "x" stays queued.
  EXPECT_EQ(morse::SendCharacter(h.app, 'E', DefaultTiming(h), SendMode::kChecked, true), "");
  EXPECT_EQ(h.keyboard.Pending(), 1u);
}

TEST(TextDuration, CountsDitLengthsAsTheSenderSoundsThem) {
  struct Case {
    std::string_view text;
    double units;
  };
  // "E" is 1 + 1 + 2 = 4 units and a space 6, so "E E" is 14. Lower case counts like upper case,
  // '&' counts as one dah, 3 + 1 + 2 = 6, and SOS is 6 dits at 2 each plus 3 dahs at 4 each plus 2
  // = 26.
  const Case cases[] = {
      {"E E", 14}, {"ET", 10}, {"e", 4}, {"&", 6}, {"", 0}, {"*", 2 * 6 + 4 * 3 + 2},
  };
  Harness h;
  for (const Case& c : cases) EXPECT_EQ(morse::TextDuration(h.app, c.text), c.units) << c.text;
}

TEST(TextDuration, MatchesTheSoundsOfTheText) {
  Harness h;
  const std::string text = "CQ DE K1ABC +";
  const morse::PassTiming timing = DefaultTiming(h);
  // Group-check mode makes no chirp on the spaces, so the queued sounds are just the elements and
  // gaps.
  for (const char c : text) morse::SendCharacter(h.app, c, timing, SendMode::kGroupCheck, false);
  Ticks ticks;
  for (const SoundEvent& e : h.sound.events) ticks += e.ticks;
  EXPECT_NEAR(ticks.Count(), (morse::TextDuration(h.app, text) * timing.dit).Count(), 1e-9);
}

TEST(HeldEscapeAbort, EndsOnlyOnASecondKeyThatIsEscape) {
  using platform::keys::kEsc;
  struct Case {
    std::vector<testing_support::Keystrokes> waiting;
    bool aborts;
    std::size_t left;
  };
  // Up to two keys are read, and it aborts only when the second is Escape; the rest are then
  // drained. Otherwise the two keys are still consumed, so three keys leave one.
  const Case cases[] = {
      {{}, false, 0},
      {{"A"}, false, 0},
      {{kEsc}, false, 0},                // one Escape pressed and released
      {{"A", "B", "C"}, false, 1},       // two keys are consumed either way
      {{"A", kEsc, "C", "D"}, true, 0},  // the rest is drained
      {{kEsc, kEsc, kEsc, kEsc}, true, 0},
  };
  for (const Case& c : cases) {
    Harness h;
    for (const auto& key : c.waiting) h.Press(key);
    EXPECT_EQ(morse::HeldEscapeAbort(h.app), c.aborts) << c.waiting.size() << " keys";
    EXPECT_EQ(h.keyboard.Pending(), c.left) << c.waiting.size() << " keys";
  }
}

}  // namespace

namespace {

// Before a practice pass the prompt line leaves the cursor on row 25; keys
// typed while the first character sounds must not scroll the header away.
TEST(SendCharacter, KeysTypedWithTheCursorOnTheBottomRowAreCountedButDoNotScroll) {
  // With the cursor at row 25, column 80, echoing either Enter or a letter must leave row 1 in
  // place; the key is still returned.
  for (const platform::Key key : {platform::keys::kEnter, platform::Key('A')}) {
    Harness h;
    h.screen.Locate(1, 1);
    h.screen.Print("HEADER");
    h.screen.Locate(25, 80);
    h.PressAt(0.01, key);
    EXPECT_EQ(morse::SendCharacter(h.app, 'T', DefaultTiming(h), SendMode::kChecked, false), key.Text());
    EXPECT_EQ(h.Text(1, 1, 6), "HEADER") << h.Dump();
  }
}

}  // namespace
