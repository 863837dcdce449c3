/*
 * Checks the MORSE.DTA settings file. SaveSettings writes two CRLF-ended lines of space-separated
 * values, and ParseSettingsFile reads them back, falling back to defaults field by field.
 * LoadSettingsAtStartUp and LoadSettings read the file from a Harness folder. Cases cover round
 * trips, malformed and out-of-range input, timing derived from speed and calibration, and files
 * that are missing, damaged, pipes, outside symlinks or very large.
 */
#include "setup/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "morse/elements.h"
#include "setup/setup_screen.h"
#include "support/harness.h"
#include "support/peak_memory.h"

namespace {

using testing_support::Harness;

constexpr core::ColourMode kCol = core::ColourMode::kColour;
constexpr core::ColourMode kBw = core::ColourMode::kBlackAndWhite;

TEST(SettingsFile, WritesTwoLinesOfPlainNumbersAndTexts) {
  struct Case {
    core::Settings settings;
    int codeDisplay;
    std::string bytes;
  };
  // Settings order is wpm, frequency, codeBars, colour, calibration. The first line holds wpm,
  // frequency, the code flag and COL or BW. The second holds calibration, the timing factor
  // 3095/calibration (3095/200 = 15.475) and ON or OFF.
  const Case cases[] = {
      {{}, 0, " 30  550  0 COL\r\n 180  17.19444 OFF\r\n"},
      {{30, 550, false, kCol, 200}, 0, " 30  550  0 COL\r\n 200  15.475 OFF\r\n"},
      {{5, 999, true, kBw, 100}, 1, " 5  999  1 BW\r\n 100  30.95 ON \r\n"},
      {{40, 300, false, kCol, 300}, 0, " 40  300  0 COL\r\n 300  10.31667 OFF\r\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.app.settings = c.settings;
    setup::SaveSettings(h.app);
    EXPECT_EQ(h.ReadFile("MORSE.DTA"), c.bytes);
    // And back again.
    const setup::StoredSettings read = setup::ParseSettingsFile(c.bytes);
    EXPECT_EQ(read.settings.wpm, c.settings.wpm);
    EXPECT_EQ(read.settings.frequency, c.settings.frequency);
    EXPECT_EQ(read.settings.codeBars, c.settings.codeBars);
    EXPECT_EQ(read.settings.colour, c.settings.colour);
    EXPECT_EQ(read.settings.calibration, c.settings.calibration);
    EXPECT_EQ(read.codeDisplay, c.codeDisplay);
  }
}

TEST(SettingsFile, ReadsWhatItCanAndTakesDefaultsForTheRest) {
  struct Case {
    const char* name;
    std::string bytes;
    int wpm, frequency;
    bool codeBars;
    int codeDisplay;
    core::ColourMode colour;
    int calibration;
  };
  // Each field falls back on its own. In "truncated", only wpm 12 is read. Out-of-range values
  // take defaults: wpm 4 and 50 become 30, frequency 200 and 299 become 550, and calibration 99
  // and 301 become 180. The round-trip test keeps 5, 40, 999, 100 and 300.
  const Case cases[] = {
      {"commas", "25,600,1,BW\r\n200,15.475,ON\r\n", 25, 600, true, 1, kBw, 200},
      {"bare line feeds, no last end", " 12 700 0 COL\n 150 20.6 OFF", 12, 700, false, 0, kCol, 150},
      {"text fields with blanks around", " 30 550 0    BW   \r\n 180 17.19   ON   \r\n", 30, 550, true, 1,
       kBw, 180},
      {"out of range", " 50  200  3 XYZ\r\n 99  1 MAYBE\r\n", 30, 550, false, 0, kCol, 180},
      {"below range", " 4  299  -1 COL\r\n 301  1 OFF\r\n", 30, 550, false, 0, kCol, 180},
      {"truncated", " 12 ", 12, 550, false, 0, kCol, 180},
      {"empty", "", 30, 550, false, 0, kCol, 180},
      {"binary", std::string("\x00\xff\x01\x80\r\x02\x1a", 7), 30, 550, false, 0, kCol, 180},
      {"not numbers", "abc def ghi COL\r\nxyz 1 ON\r\n", 30, 550, true, 1, kCol, 180},
      {"huge numbers", "1e400 9999999999 0 COL\r\n 1e38 0 OFF\r\n", 30, 550, false, 0, kCol, 180},
      {"flag without its text", " 30 550 1 COL\r\n 180\r\n", 30, 550, true, 1, kCol, 180},
      {"flag against its text", " 30 550 1 COL\r\n 180 17 OFF\r\n", 30, 550, false, 0, kCol, 180},
  };
  for (const Case& c : cases) {
    const setup::StoredSettings read = setup::ParseSettingsFile(c.bytes);
    EXPECT_EQ(read.settings.wpm, c.wpm) << c.name;
    EXPECT_EQ(read.settings.frequency, c.frequency) << c.name;
    EXPECT_EQ(read.settings.codeBars, c.codeBars) << c.name;
    EXPECT_EQ(read.codeDisplay, c.codeDisplay) << c.name;
    EXPECT_EQ(read.settings.colour, c.colour) << c.name;
    EXPECT_EQ(read.settings.calibration, c.calibration) << c.name;
  }
}

// TimingFactor is 3095 over calibration (3095/180 = 17.19444), and a dit in ticks is that factor
// over wpm: 17.19444/30 = 0.5731, 17.19444/12 = 1.4329.
TEST(SettingsTiming, FollowsSpeedAndCalibration) {
  struct Case {
    int wpm;
    int calibration;
    float timingFactor;
    float ditTicks;
  };
  const Case cases[] = {
      {30, 180, 17.194444f, 0.5731f},
      {30, 200, 15.475f, 0.5158f},
      {12, 180, 17.194444f, 1.4329f},
      {40, 180, 17.194444f, 0.4299f},
  };
  for (const Case& c : cases) {
    Harness h;
    h.app.settings.wpm = c.wpm;
    h.app.settings.calibration = c.calibration;
    EXPECT_NEAR(morse::TimingFactor(h.app.settings.calibration), c.timingFactor, 1e-4)
        << c.wpm << " " << c.calibration;
    EXPECT_NEAR(morse::TimingFor(h.app.settings).dit.Count(), c.ditTicks, 1e-4)
        << c.wpm << " " << c.calibration;
  }
}

TEST(SettingsLoad, AMissingFileGivesTheDefaultsAndIsWritten) {
  Harness h;
  // Settings start away from the defaults, so the checks prove the defaults replaced them.
  h.app.settings = {12, 800, true, kBw, 250};
  setup::LoadSettingsAtStartUp(h.app);
  EXPECT_EQ(h.app.settings.wpm, 30);
  EXPECT_FALSE(h.app.settings.codeBars);
  EXPECT_NEAR(morse::TimingFor(h.app.settings).dit.Count(), 0.5731, 1e-4);
  EXPECT_EQ(h.ReadFile("MORSE.DTA"), " 30  550  0 COL\r\n 180  17.19444 OFF\r\n");
}

TEST(SettingsLoad, ReadsTheFileAndAppliesItsColours) {
  Harness h;
  const std::string stored = " 20  700  1 BW\r\n 200  15.475 ON \r\n";
  h.WriteFile("MORSE.DTA", stored);
  const core::ColourScheme colourScheme = h.app.colours;
  setup::LoadSettingsAtStartUp(h.app);
  EXPECT_EQ(h.app.settings.wpm, 20);
  EXPECT_EQ(h.app.settings.frequency, 700);
  EXPECT_TRUE(h.app.settings.codeBars);
  EXPECT_EQ(h.app.settings.colour, kBw);
  // BW applies another colour scheme, so the background differs from the one in place before
  // loading.
  EXPECT_NE(h.app.colours.screenBack, colourScheme.screenBack);
  EXPECT_NEAR(morse::TimingFor(h.app.settings).dit.Count(), 15.475 / 20, 1e-5);
  // Loading a good file leaves it byte for byte as it was.
  EXPECT_EQ(h.ReadFile("MORSE.DTA"), stored);
}

TEST(SettingsLoad, ADamagedFileIsReadAsFarAsItGoesAndLeftAlone) {
  Harness h;
  const std::string damaged(
      "\x7f"
      "ELF\x02\x01\x01\x00\x00garbage\r\n\xff\xfe",
      20);
  h.WriteFile("morse.dta", damaged);
  setup::LoadSettingsAtStartUp(h.app);
  EXPECT_EQ(h.app.settings.wpm, 30);
  EXPECT_EQ(h.app.settings.colour, kCol);
  // The damaged bytes leave the defaults in place, and the file itself is not rewritten.
  EXPECT_EQ(h.ReadFile("morse.dta"), damaged);
}

TEST(SettingsLoad, APipeOrAnOutsideSymlinkCountsAsMissingAndIsReplaced) {
  const std::string outside = "not the settings\n";
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "symlink");
    Harness h;
    Harness elsewhere;
    elsewhere.WriteFile("OTHER", outside);
    if (pipe) {
      ASSERT_EQ(::mkfifo((h.Dir() / "MORSE.DTA").c_str(), 0666), 0);
    } else {
      std::filesystem::create_symlink(elsewhere.Dir() / "OTHER", h.Dir() / "MORSE.DTA");
    }
    setup::LoadSettingsAtStartUp(h.app);  // never blocks on the pipe
    EXPECT_EQ(h.app.settings.wpm, 30);
    // symlink_status looks at the name itself, so this passes only once the pipe or link has been
    // replaced by a regular file. The file the link pointed to keeps its contents.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(h.Dir() / "MORSE.DTA")));
    EXPECT_EQ(h.ReadFile("MORSE.DTA"), " 30  550  0 COL\r\n 180  17.19444 OFF\r\n");
    EXPECT_EQ(elsewhere.ReadFile("OTHER"), outside);
  }
}

// The two lines used are read; the rest of a huge file is never cut up.
TEST(SettingsLoad, ALargeFileIsReadWithinBoundedMemory) {
  // 4 << 20 = 4194304 line feeds follow the two settings lines; FileMemoryLimit gives the peak
  // allowed for that size.
  constexpr std::size_t kLineFeeds = std::size_t{4} << 20;
  Harness h;
  h.WriteFile("MORSE.DTA", " 12  700  0 BW\r\n 142  21.79577 ON \r\n" + std::string(kLineFeeds, '\n'));
  const testing_support::PeakMemory peak = testing_support::MeasurePeakMemory(
      [&] { setup::LoadSettings(h.app); }, testing_support::FileMemoryLimit(kLineFeeds));
  // Where peak memory cannot be measured, the test is skipped rather than failed.
  if (!peak.measured) GTEST_SKIP() << peak.why;
  EXPECT_TRUE(peak.withinLimit) << peak.why << ": " << peak.bytes << " bytes";
  EXPECT_TRUE(setup::LoadSettings(h.app));
  EXPECT_EQ(h.app.settings.wpm, 12);
  EXPECT_EQ(h.app.settings.calibration, 142);
  EXPECT_TRUE(h.app.settings.codeBars);
}

}  // namespace
