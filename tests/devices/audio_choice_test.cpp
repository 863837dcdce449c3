/*
 * Tests how a sound choice, whose system and device may each be left unset, becomes the ordered
 * devices to try and the message shown when none opens; then opens ALSA sinks by name and checks
 * that OpenAudio's silence and reconnecting follow the choice. Show formats each choice as
 * command-line flags for SCOPED_TRACE, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/audio.h"
#include "devices/audio_sinks.h"
#include "platform/audio_timeline.h"

namespace platform {
namespace {

constexpr auto kPulse = SoundSystem::kPulse;
constexpr auto kAlsa = SoundSystem::kAlsa;
constexpr auto kNone = SoundSystem::kNone;

// An unset system shows as "(unset)"; any system other than pulse or alsa shows as "none".
std::string Show(const SoundChoice& choice) {
  const char* system = !choice.system             ? "(unset)"
                       : *choice.system == kPulse ? "pulse"
                       : *choice.system == kAlsa  ? "alsa"
                                                  : "none";
  return std::string("--sound ") + system + " --device '" + choice.device + "'";
}

TEST(SoundChoice, GivesTheDevicesToTryAndWhatToSayWhenNoneOpens) {
  struct Case {
    SoundChoice choice;
    std::vector<SoundDevice> devices;
    std::string reason;
  };
  // For example, an unset system with "hw:0,0" tries PulseAudio and then ALSA with that same name,
  // an ALSA choice with an empty device tries "default", and kNone tries nothing.
  const Case cases[] = {
      {{},
       {{kPulse, ""}, {kAlsa, "default"}},
       "no PulseAudio or PipeWire session and no ALSA device answered"},
      {{std::nullopt, "hw:0,0"},
       {{kPulse, "hw:0,0"}, {kAlsa, "hw:0,0"}},
       R"(neither PulseAudio sink "hw:0,0" nor ALSA device "hw:0,0" could be opened)"},
      {{kPulse, ""}, {{kPulse, ""}}, "the default PulseAudio sink could not be opened"},
      {{kPulse, "desk"}, {{kPulse, "desk"}}, R"(PulseAudio sink "desk" could not be opened)"},
      {{kAlsa, ""}, {{kAlsa, "default"}}, R"(ALSA device "default" could not be opened)"},
      {{kAlsa, "plughw:1"}, {{kAlsa, "plughw:1"}}, R"(ALSA device "plughw:1" could not be opened)"},
      {{kNone, ""}, {}, "sound is off (--sound none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.choice));
    EXPECT_EQ(DevicesToTry(c.choice), c.devices);
    EXPECT_EQ(NoDeviceReason(c.choice), c.reason);
  }
}

// ALSA's own "null" device opens on any machine, sound card or not.
TEST(OpenAlsaSink, OpensTheDeviceNamed) {
  EXPECT_NE(OpenAlsaSink(kAudioSampleRate, 0.5, "null"), nullptr);
  EXPECT_EQ(OpenAlsaSink(kAudioSampleRate, 0.5, "nosuchpcm"), nullptr);
}

// A device that is missing stays missing at every reconnect: sound never
// comes back from a system or device the user did not choose, nor after
// silence was asked for.
TEST(OpenAudio, KeepsToTheChoice) {
  struct Case {
    SoundChoice choice;
    bool silent;
  };
  const Case cases[] = {
      {{kAlsa, "null"}, false},
      {{kAlsa, "nosuchpcm"}, true},
      {{std::nullopt, "nosuchpcm"}, true},
      {{kNone, ""}, true},
  };
  // Each case checks silence before and after Reconnect, which must succeed exactly when the
  // choice's device opened; a failed reconnect leaves the engine silent.
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.choice));
    const std::unique_ptr<Sound> sound = OpenAudio(c.choice);
    EXPECT_EQ(sound->IsSilent(), c.silent);
    EXPECT_EQ(sound->Reconnect(), !c.silent);
    EXPECT_EQ(sound->IsSilent(), c.silent);
  }
}

}  // namespace
}  // namespace platform
