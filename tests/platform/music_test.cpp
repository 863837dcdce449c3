#include "platform/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct Expected {
  double hz;
  double seconds;
};

struct MusicCase {
  std::string macro;
  std::vector<Expected> notes;
};

// Frequencies from equal-temperament tables (A4 = 440 Hz); lengths worked out
// by hand from the tempo (quarter notes per minute) and the note lengths.
const MusicCase kCases[] = {
    // The menu's error sound: B2, then an octave up C3 and a dotted whole E-flat 3.
    {"MB L8 T240 o2 B2>C2E-1.", {{123.47, 0.5}, {130.81, 0.5}, {155.56, 1.5}}},
    // Defaults: octave 4, quarter notes at 120 per minute.
    {"A", {{440.0, 0.5}}},
    {"c d e", {{261.63, 0.5}, {293.66, 0.5}, {329.63, 0.5}}},
    {"O4 C# D+ E-", {{277.18, 0.5}, {311.13, 0.5}, {311.13, 0.5}}},
    // The default length follows L; a length after the note overrides it once.
    {"L16 A A4 A", {{440.0, 0.125}, {440.0, 0.5}, {440.0, 0.125}}},
    // Dots: each one makes the note half as long again.
    {"T60 A1.. A2.", {{440.0, 9.0}, {440.0, 3.0}}},
    // Octave steps stop at 0 and 6.
    {"O6 > A O0 < < C", {{1760.0, 0.5}, {16.35, 0.5}}},
    // Rests and note numbers: N0 is a rest, N1 is C of octave 0, N58 is A4.
    {"P4 N0 N1 N58", {{0, 0.5}, {0, 0.5}, {16.35, 0.5}, {440.0, 0.5}}},
    // Out-of-range values are ignored, the rest of the string still plays.
    {"T999 L0 O9 A L65 A", {{440.0, 0.5}, {440.0, 0.5}}},
    // Garbage and an empty string never stop the parser.
    {"", {}},
    {"Z!? X1 A", {{440.0, 0.5}}},
    {"A99999999999999", {{440.0, 0.5}}},
    {"O", {}},
};

class MusicTable : public testing::TestWithParam<MusicCase> {};

TEST_P(MusicTable, GivesTheNotesAndLengths) {
  const MusicCase& c = GetParam();
  const std::vector<MusicNote> notes = ParseMusic(c.macro);
  ASSERT_EQ(notes.size(), c.notes.size()) << c.macro;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_NEAR(notes[i].frequencyHz, c.notes[i].hz, 0.01) << c.macro << " note " << i;
    EXPECT_NEAR(notes[i].seconds, c.notes[i].seconds, 1e-9) << c.macro << " note " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Macros, MusicTable, testing::ValuesIn(kCases));

TEST(Music, ArticulationSetsHowMuchOfEachNoteSounds) {
  const std::vector<MusicNote> notes = ParseMusic("A MS A ML A MN A P4");
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_DOUBLE_EQ(notes[0].soundSeconds, 0.5 * 7 / 8);
  EXPECT_DOUBLE_EQ(notes[1].soundSeconds, 0.5 * 3 / 4);
  EXPECT_DOUBLE_EQ(notes[2].soundSeconds, 0.5);
  EXPECT_DOUBLE_EQ(notes[3].soundSeconds, 0.5 * 7 / 8);
  EXPECT_DOUBLE_EQ(notes[4].soundSeconds, 0.0);
}

}  // namespace
}  // namespace platform
