/*
 * Checks how learn settings and Koch lesson sessions are kept in the store. Settings live in
 * learn_settings as one row per name, so rows are inserted by hand here as a damaged, hand-edited
 * or older file would hold them. ReadLearnSettings then brings each stored value into its range,
 * gives defaults to names not stored and passes over names it does not know. WriteLearnSettings
 * and AddKochSession are checked by reading back after the store is reopened.
 */
#include "progress/learn_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/progress_support.h"
#include "progress/sqlite.h"
#include "progress/store.h"

namespace {

using progress::LearnSettings;
using progress_tests::TempFolder;

TEST(LearnStore, SettingsNeverSavedAreTheDefaults) {
  TempFolder folder;
  progress::Store store(folder.Path());
  ASSERT_TRUE(store.Open(true)) << store.Problem();
  LearnSettings read;
  // Set first so the check shows that reading an empty table overwrites every field, not only
  // those with a stored row.
  read.lesson = 9;
  ASSERT_TRUE(progress::ReadLearnSettings(store.Connection(), read));
  EXPECT_EQ(read, LearnSettings{});
}

TEST(LearnStore, SettingsOutOfRangeAreBroughtIntoIt) {
  TempFolder folder;
  progress::Store store(folder.Path());
  ASSERT_TRUE(store.Open(true)) << store.Problem();
  // As a damaged or hand-edited file could hold them.
  ASSERT_EQ(progress::Exec(store.Connection(),
                           "INSERT INTO learn_settings VALUES('character_wpm', 0), ('effective_wpm', 99),"
                           " ('tone_hz', 5000000000), ('session_tenths', -3), ('gate_percent', 250),"
                           " ('gate_minimum', 0), ('unknown', 1), ('keyer', 7), ('key_input', '')"),
            SQLITE_OK);
  // The stored values cross each range from both sides. Character WPM 0 goes up to the lowest, and
  // effective WPM 99 is then held to that character speed. A tone beyond what a 32-bit int holds
  // comes down to the highest. A negative session and a zero gate minimum go to their lowest, and
  // a gate of 250 percent stops at 100. Keyer 7 goes to the highest, an empty key input becomes
  // terminal, and the unknown name is passed over.
  LearnSettings read;
  ASSERT_TRUE(progress::ReadLearnSettings(store.Connection(), read));
  EXPECT_EQ(read.characterWpm, progress::kWpmRange.lowest);
  EXPECT_EQ(read.effectiveWpm, read.characterWpm);  // Farnsworth never faster than the characters
  EXPECT_EQ(read.toneHz, progress::kToneRange.highest);
  EXPECT_EQ(read.sessionTenths, progress::kSessionRange.lowest);
  EXPECT_EQ(read.gatePercent, 100);
  EXPECT_EQ(read.gateMinimum, progress::kMinimumRange.lowest);
  EXPECT_EQ(read.keyer, progress::kKeyerRange.highest);
  EXPECT_EQ(read.keyInput, "terminal");
}

// Band conditions and keying are off by default, and a stored value out of
// range turns a condition off or brings it to the nearest one offered.
TEST(LearnStore, BandConditionsAndKeyingOutOfRangeAreBroughtIntoIt) {
  EXPECT_FALSE(progress::HasBandConditions(LearnSettings{}));
  struct Case {
    const char* stored;
    // A pointer to member, so one loop checks a different int field per case; on is what
    // HasBandConditions must then report.
    int LearnSettings::*setting;
    int read;
    bool on;
  };
  // SNR 99 dB turns noise off as kNoNoise, while -40 is raised to -10 and stays on. QSB 3, QRM -2
  // and flutter 2 fall below what is offered and switch off, yet flutter 3 stays. QRM and QRN
  // above range are held to their highest. Bandwidth, rise, jitter and weight are clamped but
  // never count as band conditions.
  const Case cases[] = {
      {"('snr_db', 99)", &LearnSettings::snrDb, progress::kNoNoise, false},
      {"('snr_db', -40)", &LearnSettings::snrDb, -10, true},
      {"('snr_db', 20)", &LearnSettings::snrDb, 20, true},
      {"('qsb_centihz', 3)", &LearnSettings::qsbCentiHz, 0, false},
      {"('qsb_centihz', 500)", &LearnSettings::qsbCentiHz, 100, true},
      {"('qrm_stations', -2)", &LearnSettings::qrmStations, 0, false},
      {"('qrm_stations', 9)", &LearnSettings::qrmStations, 5, true},
      {"('qrn_tenths', 1000)", &LearnSettings::qrnTenths, 100, true},
      {"('flutter_hz', 2)", &LearnSettings::flutterHz, 0, false},
      {"('flutter_hz', 3)", &LearnSettings::flutterHz, 3, true},
      {"('flutter_hz', 99)", &LearnSettings::flutterHz, 30, true},
      {"('bandwidth_hz', 50)", &LearnSettings::bandwidthHz, 200, false},
      {"('bandwidth_hz', 9999)", &LearnSettings::bandwidthHz, 3000, false},
      {"('rise_ms', -1)", &LearnSettings::riseMs, 0, false},
      {"('rise_ms', 20)", &LearnSettings::riseMs, 10, false},
      {"('jitter_hundredths', 80)", &LearnSettings::jitterHundredths, 50, false},
      {"('weight_tenths', 10)", &LearnSettings::weightTenths, 20, false},
      {"('weight_tenths', 60)", &LearnSettings::weightTenths, 45, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A fresh folder per case, so each read sees that one stored row beside the defaults.
    TempFolder folder;
    progress::Store store(folder.Path());
    ASSERT_TRUE(store.Open(true)) << store.Problem();
    ASSERT_EQ(progress::Exec(store.Connection(), std::string("INSERT INTO learn_settings VALUES") + c.stored),
              SQLITE_OK);
    LearnSettings read;
    ASSERT_TRUE(progress::ReadLearnSettings(store.Connection(), read));
    EXPECT_EQ(read.*c.setting, c.read);
    EXPECT_EQ(progress::HasBandConditions(read), c.on);
  }
}

TEST(LearnStore, SettingsAndLessonsSurviveReopening) {
  TempFolder folder;
  LearnSettings saved;
  saved.characterWpm = 25;
  saved.effectiveWpm = 12;
  saved.lesson = 17;
  saved.keyer = 0;
  saved.keyInput = "serial:/dev/ttyUSB0";
  saved.snrDb = -5;
  saved.qsbCentiHz = 25;
  saved.qrmStations = 3;
  saved.qrnTenths = 15;
  saved.flutterHz = 12;
  saved.bandwidthHz = 800;
  saved.riseMs = 6;
  saved.jitterHundredths = 15;
  saved.weightTenths = 38;
  {
    progress::Store store(folder.Path());
    ASSERT_TRUE(store.Open(true)) << store.Problem();
    // Writing the defaults first shows that a second write replaces each value instead of leaving
    // the first.
    ASSERT_TRUE(progress::WriteLearnSettings(store.Connection(), LearnSettings{}));
    ASSERT_TRUE(progress::WriteLearnSettings(store.Connection(), saved));
    // After the start and the lesson come two counts, the second read back as right; lessons come
    // back in the order they were added.
    ASSERT_TRUE(progress::AddKochSession(store.Connection(), {"2026-12-01 10:00:00", 3, 100, 80}));
    ASSERT_TRUE(progress::AddKochSession(store.Connection(), {"2026-12-02 10:00:00", 4, 125, 120}));
  }
  progress::Store store(folder.Path());
  ASSERT_TRUE(store.Open(false)) << store.Problem();
  LearnSettings read;
  ASSERT_TRUE(progress::ReadLearnSettings(store.Connection(), read));
  EXPECT_EQ(read, saved);
  std::vector<progress::KochSession> lessons;
  ASSERT_TRUE(progress::ReadKochSessions(store.Connection(), lessons));
  ASSERT_EQ(lessons.size(), 2U);
  EXPECT_EQ(lessons[0].lesson, 3);
  EXPECT_EQ(lessons[1].started, "2026-12-02 10:00:00");
  EXPECT_EQ(lessons[1].right, 120);
}

// A file whose settings were kept before flutter, the band and the keying
// were settings (one row a name, so no change of the tables was needed):
// what it kept reads back, the new settings take their defaults, and saving
// keeps both.
TEST(LearnStore, SettingsKeptBeforeTheKeyingSettingsReadWithTheirDefaults) {
  TempFolder folder;
  {
    progress::Store store(folder.Path());
    ASSERT_TRUE(store.Open(true)) << store.Problem();
    ASSERT_EQ(progress::Exec(store.Connection(),
                             "INSERT INTO learn_settings VALUES('character_wpm', 25), ('effective_wpm', 12),"
                             " ('tone_hz', 700), ('session_tenths', 30), ('lesson', 8), ('gate_percent', 85),"
                             " ('gate_minimum', 150), ('keyer', 1), ('snr_db', 3), ('qsb_centihz', 20),"
                             " ('qrm_stations', 2), ('qrn_tenths', 10), ('key_input', 'midi')"),
              SQLITE_OK);
  }
  // Only what the older file held is set here; every other field keeps its default, so equality
  // with what is read shows that missing names take their defaults.
  LearnSettings old;
  old.characterWpm = 25;
  old.effectiveWpm = 12;
  old.toneHz = 700;
  old.sessionTenths = 30;
  old.lesson = 8;
  old.gatePercent = 85;
  old.gateMinimum = 150;
  old.keyer = 1;
  old.keyInput = "midi";
  old.snrDb = 3;
  old.qsbCentiHz = 20;
  old.qrmStations = 2;
  old.qrnTenths = 10;
  progress::Store store(folder.Path());
  ASSERT_TRUE(store.Open(false)) << store.Problem();
  LearnSettings read;
  ASSERT_TRUE(progress::ReadLearnSettings(store.Connection(), read));
  EXPECT_EQ(read, old);
  EXPECT_EQ(read.flutterHz, 0);
  EXPECT_EQ(read.bandwidthHz, 500);
  EXPECT_EQ(read.riseMs, 0);
  EXPECT_EQ(read.jitterHundredths, 0);
  EXPECT_EQ(read.weightTenths, 30);

  // Changing two of the newer settings and writing again shows the write keeps the new names
  // alongside the old ones.
  read.weightTenths = 42;
  read.flutterHz = 7;
  ASSERT_TRUE(progress::WriteLearnSettings(store.Connection(), read));
  LearnSettings again;
  ASSERT_TRUE(progress::ReadLearnSettings(store.Connection(), again));
  EXPECT_EQ(again, read);
}

}  // namespace
