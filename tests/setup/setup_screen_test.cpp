/*
 * Drives the setup screens through a Harness that queues keystrokes, runs a screen and records the
 * text, colours and sounds it produced. Tests cover digit entry for speed, frequency and
 * calibration, arrow movement between rows, per-row help lines, the video and colour toggles, and
 * the D demo. They also cover defaults and Accept, and how SetupScreen and TemporarySetupScreen
 * differ in reloading and saving MORSE.DTA.
 */
#include "setup/setup_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morse/elements.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kLeft;
using platform::keys::kUp;
using testing_support::Harness;
using testing_support::SoundEvent;

constexpr core::ColourMode kCol = core::ColourMode::kColour;
constexpr core::ColourMode kBw = core::ColourMode::kBlackAndWhite;

// The default settings exactly as SaveSettings writes them; tests compare the file with this to
// tell whether anything was saved.
constexpr const char* kDefaultFile = " 30  550  0 COL\r\n 180  17.19444 OFF\r\n";

// Keys as a list: named keys and typed characters alike.
void PressAll(Harness& h, const std::vector<testing_support::Keystrokes>& keys) {
  for (const auto& key : keys) h.Press(key);
}

// The row whose value is highlighted (7 on 0 in the colour scheme).
int CurrentRow(const Harness& h) {
  // The entry rows are 6 to 10 and 12, with row 11 skipped. The probe at column 62 finds the row
  // whose background is 0, so it fits the colour scheme; 0 means none was found.
  for (const int row : {6, 7, 8, 9, 10, 12}) {
    if (h.Back(row, 62) == 0) return row;
  }
  return 0;
}

TEST(SetupScreen, SpeedTakesOneOrTwoDigits) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int wpm;
  };
  // A second digit ends speed entry at once. 4 then Enter is too slow on its own and keeps 30,
  // while 5 then Enter gives 5. 4,1 makes 41, above 40, so 30 stays, and 0,9 gives 9. 9 then Left
  // also ends the entry with 9.
  const Case cases[] = {
      {{"4", kEnter}, 30}, {{"5", kEnter}, 5},    {{"4", "0"}, 40}, {{"4", "1"}, 30},
      {{"0", "9"}, 9},     {{"x", "2", "5"}, 25},  // a first key that is not a digit is ignored
      {{"1", "x"}, 30},                            // 1 alone is too slow
      {{"9", kLeft}, 9},
  };
  for (const Case& c : cases) {
    Harness h;
    PressAll(h, c.keys);
    EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
    EXPECT_EQ(h.app.settings.wpm, c.wpm) << c.keys[0] << c.keys[1];
    // The dit follows the new speed at once: TimingFactor(calibration) divided by wpm.
    EXPECT_NEAR(morse::TimingFor(h.app.settings).dit.Count(),
                morse::TimingFactor(h.app.settings.calibration) / static_cast<float>(c.wpm), 1e-6);
  }
}

TEST(SetupScreen, SpeedEntryShowsTheFirstDigitHighlighted) {
  Harness h;
  h.Type("3");
  EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
  // After one digit, the field shows 3 and a blank, with column 62 still highlighted.
  EXPECT_EQ(h.Text(6, 62, 63), "3 ");
  EXPECT_EQ(h.Back(6, 62), 0);
}

TEST(SetupScreen, FrequencyTakesUpToThreeDigits) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int frequency;
    int wpm;
  };
  const Case cases[] = {
      {{"3", "0", "0"}, 300, 30},  // at once, without Enter
      {{"2", "9", "9"}, 550, 30},
      {{"6", "5", kEnter}, 550, 30},
      {{"9", "9", "9"}, 999, 30},
      {{"4", "5", "x", "6", "0", "0"}, 600, 30},    // a stray key ends the entry
      {{"0", "0", "9", "7", "0", "0"}, 700, 30},    // three digits at most
      {{"4", "5", kUp, "5", kEnter}, 550, 5},       // an arrow is Enter (45: no change) and moves up
      {{"4", "5", "0", kUp, "5", kEnter}, 450, 5},  // done at 450: the arrow moves alone
      {{"x", "8", "0", "0"}, 800, 30},
  };
  for (const Case& c : cases) {
    Harness h;
    // SetupScreen reloads MORSE.DTA on entry, so each case writes the default file first.
    h.WriteFile("MORSE.DTA", kDefaultFile);
    PressAll(h, c.keys);
    EXPECT_FALSE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kFrequency); }));
    EXPECT_EQ(h.app.settings.frequency, c.frequency) << c.keys[0] << c.keys[1] << c.keys[2];
    EXPECT_EQ(h.app.settings.wpm, c.wpm) << c.keys[0] << c.keys[1] << c.keys[2];
  }
}

TEST(SetupScreen, AnArrowInTheFrequencyEntryMovesOn) {
  Harness h;
  h.WriteFile("MORSE.DTA", kDefaultFile);
  h.Type("4").Press(kDown).Type("x");  // the x lands on the video row
  EXPECT_FALSE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kFrequency); }));
  EXPECT_EQ(h.app.settings.frequency, 550);
  // x on the video row turns codeBars on, and 4 alone is below 300, so the frequency stays 550.
  EXPECT_TRUE(h.app.settings.codeBars);
}

TEST(SetupScreen, FrequencyEntryShowsItsDigitsPadded) {
  Harness h;
  h.WriteFile("MORSE.DTA", kDefaultFile);
  h.Type("4");
  EXPECT_FALSE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kFrequency); }));
  // One digit shows as 4 and two blanks across columns 62 to 64, with column 64 highlighted.
  EXPECT_EQ(h.Text(7, 62, 64), "4  ");
  EXPECT_EQ(h.Back(7, 64), 0);
}

TEST(SetupScreen, CalibrationChangesTheTiming) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int calibration;
  };
  const Case cases[] = {
      {{"2", "0", "0"}, 200}, {{"1", "5", kEnter}, 180}, {{"0", "9", "9"}, 180}, {{"3", "0", "1"}, 180},
      {{"1", "0", "0"}, 100}, {{"2", "5", kUp}, 180},  // no arrows here: the entry just ends
  };
  for (const Case& c : cases) {
    Harness h;
    // Two Up presses from the speed row pass the accept row and reach calibration.
    PressAll(h, {kUp, kUp});
    PressAll(h, c.keys);
    EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
    EXPECT_EQ(h.app.settings.calibration, c.calibration) << c.keys[0] << c.keys[1] << c.keys[2];
    // 3095/200 = 15.475. Values outside 100 to 300, and 15 ended by Enter, keep 180.
    EXPECT_NEAR(morse::TimingFactor(h.app.settings.calibration), 3095.0f / static_cast<float>(c.calibration),
                1e-5);
  }
}

TEST(SetupScreen, ArrowsMoveBetweenRowsSkippingRow11) {
  using setup::SetupEntry;
  struct Case {
    std::optional<SetupEntry> entry;  // none: the temporary screen
    std::vector<testing_support::Keystrokes> keys;
    int row;
  };
  // Up wraps from speed (6) to accept (12), and Down wraps from accept to speed. Four Downs from
  // speed land on calibration (10), because row 11 is never visited.
  const Case cases[] = {
      {SetupEntry::kWpm, {}, 6},
      {std::nullopt, {}, 6},
      {SetupEntry::kColour, {}, 9},
      {SetupEntry::kCalibration, {}, 10},
      {SetupEntry::kWpm, {kUp}, 12},
      {SetupEntry::kWpm, {kUp, kUp}, 10},
      {SetupEntry::kCalibration, {kDown}, 12},
      {SetupEntry::kCalibration, {kDown, kDown}, 6},
      {SetupEntry::kWpm, {kDown, kDown, kDown, kDown}, 10},
      {SetupEntry::kVideo, {kUp}, 7},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("MORSE.DTA", kDefaultFile);
    PressAll(h, c.keys);
    EXPECT_FALSE(h.Run([&] {
      if (c.entry) {
        setup::SetupScreen(h.app, *c.entry);
      } else {
        setup::TemporarySetupScreen(h.app);
      }
    }));
    EXPECT_EQ(CurrentRow(h), c.row) << "entry " << (c.entry ? static_cast<int>(*c.entry) : -1) << ", "
                                    << c.keys.size() << " arrows\n"
                                    << h.Dump();
  }
}

TEST(SetupScreen, ShowsTheSettingsAndTheHelpOfTheCurrentRow) {
  Harness h;
  h.WriteFile("MORSE.DTA", " 25  600  1 COL\r\n 200  15.475 ON \r\n");
  EXPECT_FALSE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kWpm); }));
  EXPECT_NE(h.RowText(4).find("+++++++ INITIAL SETUP +++++++"), std::string::npos);
  EXPECT_EQ(h.Text(6, 10, 40), "Words Per Minute   5 < WPM < 40");
  EXPECT_EQ(h.Text(6, 60, 64), "- 25 ");
  EXPECT_EQ(h.Text(7, 10, 18), "Frequency");
  EXPECT_EQ(h.Text(7, 60, 69), "- 600 cps ");
  EXPECT_EQ(h.Text(8, 10, 41), "Video display of code ON or OFF?");
  EXPECT_EQ(h.Text(8, 60, 65), "- ON  ");
  EXPECT_EQ(h.Text(9, 10, 38), "<C>olour or <B>lack and White");
  EXPECT_EQ(h.Text(9, 60, 65), "- COL ");
  EXPECT_EQ(h.Text(10, 10, 40), "Calibrate for three minute test");
  EXPECT_EQ(h.Text(10, 60, 74), "- 200 seconds  ");
  EXPECT_EQ(h.Text(12, 10, 50), "All OK? Scroll to here, <ENTER> to accept");
  EXPECT_EQ(h.Text(12, 60, 68), "- Accept ");
  EXPECT_EQ(h.Text(15, 10, 43), "Speed must be between 5 and 40 WPM");
  EXPECT_EQ(h.Text(16, 1, 60), "         <D> for Demo (before or after changing value) . . .");
  // Only the value's first character at column 62 is highlighted, 7 on 0. Column 64 and the
  // frequency row keep the scheme's screen background modulo 8.
  EXPECT_EQ(h.Back(6, 62), 0);
  EXPECT_EQ(h.Fore(6, 62), 7);
  EXPECT_EQ(h.Back(6, 64), static_cast<int>(h.app.colours.screenBack) % 8);
  EXPECT_EQ(h.Back(7, 62), static_cast<int>(h.app.colours.screenBack) % 8);
}

TEST(SetupScreen, HelpLinesFollowTheRow) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    int row;
    int col;
    std::string text;
  };
  const Case cases[] = {
      {{kDown}, 15, 10, "Frequency must be between 300 and 999 cps"},
      {{kDown, kDown}, 15, 10, "Use <ANY_KEY> to toggle"},
      {{kUp}, 13, 10, "or <D> for defaults (30, 550, OFF, COL, 180)"},
  };
  for (const Case& c : cases) {
    Harness h;
    PressAll(h, c.keys);
    EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
    EXPECT_EQ(h.Text(c.row, c.col, c.col + static_cast<int>(c.text.size()) - 1), c.text);
  }
}

TEST(SetupScreen, TemporaryScreenShowsItsOwnBanner) {
  Harness h;
  EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
  EXPECT_NE(h.RowText(4).find("+++++ TEMPORARY SETUP CHANGES +++++"), std::string::npos);
}

TEST(SetupScreen, TogglesVideoAndColourWithOrdinaryKeys) {
  struct Case {
    std::vector<testing_support::Keystrokes> keys;
    bool codeBars;
    core::ColourMode colour;
  };
  // x toggles video on and a space toggles it off. On the colour row, b gives black and white and
  // a following c returns to colour. d on the video row and Enter on the colour row change
  // nothing.
  const Case cases[] = {
      {{kDown, kDown, "x"}, true, kCol},
      {{kDown, kDown, "x", " "}, false, kCol},
      {{kDown, kDown, kEnter, kLeft, "d"}, false, kCol},  // D is the demo key: nothing here
      {{kDown, kDown, kDown, "b"}, false, kBw},
      {{kDown, kDown, kDown, "b", "c"}, false, kCol},
      {{kDown, kDown, kDown, kEnter}, false, kCol},
  };
  for (const Case& c : cases) {
    Harness h;
    PressAll(h, c.keys);
    EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
    EXPECT_EQ(h.app.settings.codeBars, c.codeBars);
    EXPECT_EQ(h.app.settings.colour, c.colour);
    // None of the toggle keys may make a sound.
    EXPECT_TRUE(h.sound.events.empty());
  }
}

TEST(SetupScreen, ColourToggleAppliesTheScheme) {
  Harness h;
  const platform::Colour colourBack = h.app.colours.screenBack;
  PressAll(h, {kDown, kDown, kDown, "b"});
  EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
  EXPECT_NE(h.app.colours.screenBack, colourBack);
  // Black and white highlights 0 on 7.
  EXPECT_EQ(h.Back(9, 62), 7);
  EXPECT_EQ(h.Fore(9, 62), 0);
}

TEST(SetupScreen, DemoPlaysTheLetterKFourTimesOnTheSpeedAndFrequencyRows) {
  for (const bool frequencyRow : {false, true}) {
    Harness h;
    if (frequencyRow) h.Press(kDown);
    h.Type("d");
    EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
    const platform::Ticks dit = morse::TimingFor(h.app.settings).dit;
    std::vector<SoundEvent> k;
    const double frequency = h.app.settings.frequency;
    // K is dah dit dah: tones of 3, 1 and 3 dits, one-dit pauses between them and a three-dit
    // pause after the letter, repeated four times.
    for (int i = 0; i < 4; ++i) {
      k.push_back({SoundEvent::kTone, frequency, 3 * dit, {}});
      k.push_back({SoundEvent::kPause, 0, dit, {}});
      k.push_back({SoundEvent::kTone, frequency, dit, {}});
      k.push_back({SoundEvent::kPause, 0, dit, {}});
      k.push_back({SoundEvent::kTone, frequency, 3 * dit, {}});
      k.push_back({SoundEvent::kPause, 0, 3 * dit, {}});
    }
    EXPECT_EQ(h.sound.events, k) << (frequencyRow ? "frequency row" : "speed row");
  }
}

TEST(SetupScreen, DemoOnTheSpeedRowUsesTheNewSpeed) {
  Harness h;
  // 10 sets 10 wpm and d then plays at once. Event 1 is the first one-dit pause, 17.194444/10 =
  // 1.7194 ticks.
  h.Type("10d");
  EXPECT_FALSE(h.Run([&] { setup::TemporarySetupScreen(h.app); }));
  ASSERT_FALSE(h.sound.events.empty());
  EXPECT_NEAR(h.sound.events[1].ticks.Count(), 17.194444 / 10, 1e-4);
}

TEST(SetupScreen, DefaultsOnTheAcceptRowAreSavedOnlyOnAccept) {
  const std::string changed = " 20  700  1 BW\r\n 250  12.38 ON \r\n";
  Harness h;
  h.WriteFile("MORSE.DTA", changed);
  // Up from speed reaches the accept row, where D resets all five settings but writes nothing
  // without Enter.
  h.Press(kUp).Type("D");
  EXPECT_FALSE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kWpm); }));
  EXPECT_EQ(h.app.settings.wpm, 30);
  EXPECT_EQ(h.app.settings.frequency, 550);
  EXPECT_FALSE(h.app.settings.codeBars);
  EXPECT_EQ(h.app.settings.colour, core::ColourMode::kColour);
  EXPECT_EQ(h.app.settings.calibration, 180);
  EXPECT_EQ(h.ReadFile("MORSE.DTA"), changed);

  Harness h2;
  h2.WriteFile("MORSE.DTA", changed);
  h2.Press(kUp).Type("D").Press(kEnter);
  EXPECT_TRUE(h2.Run([&] { setup::SetupScreen(h2.app, setup::SetupEntry::kWpm); }));
  EXPECT_EQ(h2.ReadFile("MORSE.DTA"), kDefaultFile);
  // After accepting, rows 3 to 23 are blank, so the screen was cleared on leaving.
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(h2.RowText(row), std::string(80, ' ')) << "row " << row;
}

TEST(SetupScreen, AcceptSavesOnlyFromTheSetupMenu) {
  Harness h;
  h.WriteFile("MORSE.DTA", kDefaultFile);
  // 12 sets the speed, Up goes to accept and Enter saves; only the first field of the file
  // changes.
  h.Type("12").Press(kUp).Press(kEnter);
  EXPECT_TRUE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kWpm); }));
  EXPECT_EQ(h.ReadFile("MORSE.DTA"), " 12  550  0 COL\r\n 180  17.19444 OFF\r\n");

  Harness temporary;
  temporary.WriteFile("MORSE.DTA", kDefaultFile);
  // The same keys on the temporary screen keep wpm 12 in memory but leave the file as it was.
  temporary.Type("12").Press(kUp).Press(kEnter);
  EXPECT_TRUE(temporary.Run([&] { setup::TemporarySetupScreen(temporary.app); }));
  EXPECT_EQ(temporary.app.settings.wpm, 12);
  EXPECT_EQ(temporary.ReadFile("MORSE.DTA"), kDefaultFile);
}

TEST(SetupScreen, TheSetupMenuReloadsTheFileDroppingTemporaryChanges) {
  Harness h;
  h.WriteFile("MORSE.DTA", kDefaultFile);
  // A temporary speed of 12 is dropped, because the setup menu reloads the file's 30.
  h.app.settings.wpm = 12;
  EXPECT_FALSE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kWpm); }));
  EXPECT_EQ(h.app.settings.wpm, 30);
}

TEST(SetupScreen, TheSetupMenuShowsNothingWithoutAFile) {
  Harness h;
  h.app.settings.wpm = 12;
  // With no MORSE.DTA, the menu takes the defaults (30 wpm) and row 7 stays blank.
  EXPECT_TRUE(h.Run([&] { setup::SetupScreen(h.app, setup::SetupEntry::kVideo); }));
  EXPECT_EQ(h.app.settings.wpm, 30);
  EXPECT_EQ(h.RowText(7), std::string(80, ' '));
}

// A settings file over the read cap is said to be too large, as every service
// says it, at start-up and at each Setup entry; a stray key goes on with the
// defaults instead of ending the program.
TEST(Settings, FileOverTheReadCapIsCalledTooLarge) {
  const std::vector<std::pair<std::string, std::function<void(core::App&)>>> entries = {
      {"start-up", [](core::App& app) { setup::LoadSettingsAtStartUp(app); }},
      {"Setup entry", [](core::App& app) { setup::SetupScreen(app, setup::SetupEntry::kWpm); }},
  };
  for (const auto& [name, entry] : entries) {
    SCOPED_TRACE(name);
    Harness h;
    h.WriteFile("MORSE.DTA", "");
    // The file is grown in place to one byte over kMaxReadBytes, so no content needs writing.
    std::filesystem::resize_file(h.Dir() / "MORSE.DTA", platform::FileSystem::kMaxReadBytes + 1);
    h.app.settings.wpm = 12;
    // The structured binding is captured through an init-capture named run.
    EXPECT_FALSE(h.Run([&, &run = entry] { run(h.app); }));
    EXPECT_EQ(h.Text(25, 10, 71), " File is too large to open, press <ANY KEY> to continue . . . ")
        << h.Dump();

    h.Type("x");
    h.Run([&, &run = entry] { run(h.app); });  // throws nothing: the key only goes on
    EXPECT_EQ(h.app.settings.wpm, 30);
    // The oversized file is never rewritten; its size is the same after going on with the
    // defaults.
    EXPECT_EQ(std::filesystem::file_size(h.Dir() / "MORSE.DTA"), platform::FileSystem::kMaxReadBytes + 1);
  }
}

}  // namespace
