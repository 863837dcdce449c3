#include "cli/send.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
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
  SendTest() : folder_(fs::temp_directory_path() / ("send-test-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
  }
  ~SendTest() override { fs::remove_all(folder_); }

  int Send(RecordingSound& sound, const cli::SendSound& asked, int wpm = 20) {
    cli::MorseOptions options;
    options.text = "paris";
    options.wpm = wpm;
    std::ostringstream err;
    const int status = cli::RunSend(options, folder_, sound, err, asked);
    message = err.str();
    return status;
  }

  FakeClock clock;
  std::string message;

 private:
  fs::path folder_;
};

TEST_F(SendTest, WithoutTheDeviceAskedForItFailsInOneLine) {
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
      EXPECT_EQ(caseClock.Now(), sound.QueuedUntil());
    }
  }
}

// A bad option is named before any missing device, as without a choice.
TEST_F(SendTest, BadUseComesFirst) {
  RecordingSound sound(clock);
  sound.silent = true;
  EXPECT_EQ(Send(sound, {.silence = false, .noDevice = "x"}, 99), 2);
  EXPECT_EQ(message.find("no sound device"), std::string::npos) << message;
}

}  // namespace

namespace {

// The band conditions are checked as render checks them; while the engine
// plays no effect, the Morse is sent as it is and the user is told so.
TEST(SendConditions, AreCheckedAndNotYetPlayed) {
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
      {"in range", 3, 2, 0,
       "morse-trainer send: band conditions are not played live yet: render writes them\n"},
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
    EXPECT_EQ(sound.events.empty(), c.status != 0) << c.name;
  }
  fs::remove_all(folder);
}

}  // namespace
