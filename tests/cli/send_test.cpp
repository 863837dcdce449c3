/*
 * Tests cli::RunSend, which plays typed text on a sound device, using a RecordingSound fake that
 * advances a FakeClock as it plays. The SendTest fixture makes a temporary folder with no settings
 * file, so the defaults apply. Its Send helper fills MorseOptions with the text "paris", runs
 * RunSend in that folder and keeps whatever RunSend wrote to its error stream in message. The
 * tests check exit statuses and one-line messages when the requested device is missing or lost.
 * They also check that band conditions put an air bed around the text, starting one second before
 * it and fading after it, and that bad options are reported before any device failure.
 */
#include "cli/send.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>

#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FakeClock;
using testing_support::RecordingSound;

// A folder without MORSE.DTA: the trainer's defaults.
class SendTest : public testing::Test {
 protected:
  // The process id in the folder name keeps parallel test processes apart; the destructor removes
  // the folder with anything written into it.
  SendTest() : folder_(fs::temp_directory_path() / ("send-test-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
  }
  ~SendTest() override { fs::remove_all(folder_); }

  // Defaults are 20 wpm, the real air::MakeAir maker, and no QRM stations or seed, so band
  // conditions are off unless a test passes them.
  int Send(RecordingSound& sound, const cli::SendSound& asked, int wpm = 20,
           const cli::AirMaker& air = air::MakeAir, std::optional<int> qrm = {},
           std::optional<std::uint64_t> seed = {}) {
    cli::MorseOptions options;
    options.text = "paris";
    options.wpm = wpm;
    options.qrmStations = qrm;
    options.seed = seed;
    std::ostringstream err;
    const int status = cli::RunSend(options, folder_, sound, err, asked, air);
    // The whole error stream is kept, so a test can require it to be empty or exactly one line.
    message = err.str();
    return status;
  }

  // Only BadUseComesFirst uses this clock; the loops build a clock per case so no case sees time
  // passed in another.
  FakeClock clock;
  std::string message;

 private:
  fs::path folder_;
};

TEST_F(SendTest, WithoutTheDeviceAskedForItFailsInOneLine) {
  // Sound is requested here (silence false); the noDevice text is what the first case expects
  // after "no sound device: ".
  const cli::SendSound alsa{.silence = false, .noDevice = R"(ALSA device "nosuchpcm" could not be opened)"};
  struct Case {
    const char* name;
    bool silent;
    int loseAfterTones;
    cli::SendSound asked;
    int status;
    std::string message;
    bool wholeText;  // every tone queued and waited for
  };
  // A silent fake with sound requested gives status 1 and the device's text. loseAfterTones 2
  // drops the device partway through and gives the "lost" message. -1 is used where the device
  // stays. Requesting silence succeeds even with a silent fake.
  const Case cases[] = {
      {"the chosen device", true, -1, alsa, 1,
       "morse-trainer send: no sound device: ALSA device \"nosuchpcm\" could not be opened\n", false},
      {"lost while playing", false, 2, alsa, 1,
       "morse-trainer send: the sound device was lost while playing\n", false},
      {"sounding", false, -1, alsa, 0, "", true},
      {"--sound none", true, -1, {.silence = true, .noDevice = ""}, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock caseClock;
    RecordingSound sound(caseClock);
    sound.silent = c.silent;
    sound.loseAfterTones = c.loseAfterTones;
    EXPECT_EQ(Send(sound, c.asked), c.status);
    EXPECT_EQ(message, c.message);
    if (c.wholeText) {
      // Silence takes the text's own time too: P A R I S, 14 tones.
      EXPECT_EQ(std::count_if(sound.events.begin(), sound.events.end(),
                              [](const auto& e) { return e.kind == testing_support::SoundEvent::kTone; }),
                14);
      EXPECT_GT(sound.QueuedUntil(), 0);
      // The clock reaching the end of the queue shows that RunSend waited for every queued tone
      // before returning.
      EXPECT_EQ(caseClock.Now(), sound.QueuedUntil());
    }
    // No case gives SNR or QRM, so no air event may appear in any of them.
    EXPECT_EQ(std::count_if(sound.events.begin(), sound.events.end(),
                            [](const auto& e) {
                              return e.kind == testing_support::SoundEvent::kAirOn ||
                                     e.kind == testing_support::SoundEvent::kAirOff;
                            }),
              0)
        << "no band conditions unless asked for";
  }
}

// Stands in for the band conditions: what the air does is the engine's
// business, send's is when it starts and ends.
class QuietAir : public platform::AirEffect {
 public:
  void Process(std::span<float> /*block*/) override {}
  void FadeOut() override {}
  // Reports faded at once, so waiting for the fade at the end takes no extra time.
  bool Faded() const override { return true; }
};

TEST_F(SendTest, UnderBandConditionsTheBedSwellsInBeforeTheTextAndEndsAfterIt) {
  using testing_support::SoundEvent;
  std::optional<air::BandConditions> asked;
  // The maker records the conditions it receives, so the test can check that the seed and station
  // count pass through from the options unchanged.
  const cli::AirMaker air = [&](const air::BandConditions& conditions) {
    asked = conditions;
    return std::make_unique<QuietAir>();
  };
  struct Case {
    const char* name;
    int loseAfterTones;
    int status;
    bool ended;  // the bed faded out at the end
  };
  const Case cases[] = {{"played out", -1, 0, true}, {"device lost", 2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock caseClock;
    RecordingSound sound(caseClock);
    sound.loseAfterTones = c.loseAfterTones;
    // Arguments: no particular sound requested, 20 wpm, this maker, 2 QRM stations and seed 77.
    EXPECT_EQ(Send(sound, {}, 20, air, 2, 77), c.status);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->seed, 77U);
    EXPECT_EQ(asked->qrmStations, 2);
    ASSERT_GE(sound.events.size(), 3U);
    EXPECT_EQ(sound.events[0].kind, SoundEvent::kAirOn);
    // A second under the bed alone, then the text.
    EXPECT_EQ(sound.events[1].kind, SoundEvent::kPause);
    // The pause before the first tone lasts 1.0 audio seconds, while only the bed plays.
    EXPECT_DOUBLE_EQ(platform::ToAudioSeconds(sound.events[1].ticks).Count(), 1.0);
    EXPECT_EQ(sound.events[2].kind, SoundEvent::kTone);
    // After a lost device the run ends at the loss, so the last event is not kAirOff.
    EXPECT_EQ(sound.events.back().kind == SoundEvent::kAirOff, c.ended);
    if (c.ended) {
      EXPECT_EQ(caseClock.Now(), sound.QueuedUntil()) << "the bed ends after the whole text was heard";
      // A null air after a full run shows the effect was taken off the fake at the end.
      EXPECT_EQ(sound.air, nullptr);
    }
  }
  // The band's own models, as the program plays them.
  FakeClock caseClock;
  RecordingSound sound(caseClock);
  // The same run with the real maker must also open and close the bed.
  EXPECT_EQ(Send(sound, {}, 20, air::MakeAir, 2, 77), 0);
  ASSERT_FALSE(sound.events.empty());
  EXPECT_EQ(sound.events.front().kind, SoundEvent::kAirOn);
  EXPECT_EQ(sound.events.back().kind, SoundEvent::kAirOff);
}

// A bad option is named before any missing device, as without a choice.
TEST_F(SendTest, BadUseComesFirst) {
  RecordingSound sound(clock);
  sound.silent = true;
  // 99 wpm is rejected with status 2 before the silent fake's missing device is reported.
  EXPECT_EQ(Send(sound, {.silence = false, .noDevice = "x"}, 99), 2);
  EXPECT_EQ(message.find("no sound device"), std::string::npos) << message;
}

}  // namespace

namespace {

// The band conditions are checked as render checks them, and those in range
// are played under the text without a word.
TEST(SendConditions, AreCheckedAndPlayed) {
  // This test has no fixture, so it makes and removes its own per-process folder.
  const fs::path folder = fs::temp_directory_path() / ("send-band-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::optional<double> snrDb;
    std::optional<int> qrm;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"out of range", 41, std::nullopt, 2, "morse-trainer send: the SNR (--snr) must be -20 to 40 dB\n"},
      {"no stations", std::nullopt, 0, 2, "morse-trainer send: the stations (--qrm) must be 1 to 9\n"},
      {"in range", 3, 2, 0, ""},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    RecordingSound sound(clock);
    cli::MorseOptions options;
    options.text = "paris";
    options.seed = 4;
    options.snrDb = c.snrDb;
    options.qrmStations = c.qrm;
    std::ostringstream err;
    EXPECT_EQ(cli::RunSend(options, folder, sound, err, {.silence = false, .noDevice = "x"}), c.status)
        << c.name;
    EXPECT_EQ(err.str(), c.message) << c.name;
    // No events at all on a rejection shows the check happens before anything is played; accepted
    // conditions start with the bed.
    EXPECT_EQ(sound.events.empty(), c.status != 0) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(sound.events.front().kind, testing_support::SoundEvent::kAirOn) << c.name;
    }
  }
  fs::remove_all(folder);
}

}  // namespace
