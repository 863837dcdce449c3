#include "progress/learn_store.h"

#include <gtest/gtest.h>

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

TEST(LearnStore, SettingsAndLessonsSurviveReopening) {
  TempFolder folder;
  LearnSettings saved;
  saved.characterWpm = 25;
  saved.effectiveWpm = 12;
  saved.lesson = 17;
  saved.keyer = 0;
  saved.keyInput = "serial:/dev/ttyUSB0";
  {
    progress::Store store(folder.Path());
    ASSERT_TRUE(store.Open(true)) << store.Problem();
    ASSERT_TRUE(progress::WriteLearnSettings(store.Connection(), LearnSettings{}));
    ASSERT_TRUE(progress::WriteLearnSettings(store.Connection(), saved));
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

}  // namespace
