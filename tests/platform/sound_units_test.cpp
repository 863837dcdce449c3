#include "platform/sound_units.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace platform {
namespace {

// A length in ticks is never taken for a mark on the audio clock, nor either
// for a plain number, without a word said.
static_assert(!std::is_convertible_v<Ticks, AudioSeconds>);
static_assert(!std::is_convertible_v<AudioSeconds, Ticks>);
static_assert(!std::is_convertible_v<double, Ticks>);
static_assert(!std::is_convertible_v<double, AudioSeconds>);
static_assert(!std::is_convertible_v<Ticks, double>);
static_assert(!std::is_convertible_v<AudioSeconds, double>);

TEST(SoundUnits, EighteenPointTwoTicksAreOneSecondEitherWay) {
  struct Case {
    double ticks;
    double seconds;
  };
  const Case cases[] = {{18.2, 1}, {4.55, 0.25}, {0, 0}, {-1.82, -0.1}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ToAudioSeconds(Ticks(c.ticks)).Count(), c.seconds) << c.ticks;
    EXPECT_DOUBLE_EQ(ToTicks(AudioSeconds(c.seconds)).Count(), c.ticks) << c.seconds;
  }
}

}  // namespace
}  // namespace platform
