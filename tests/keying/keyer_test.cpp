#include "keying/keyer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using keying::KeyEdge;
using keying::Keyer;
using keying::KeyerMode;
using keying::KeyerSettings;
using keying::Seconds;
using platform::Contact;

constexpr double kDitMs = 60;  // 20 wpm

Seconds Ms(double ms) { return Seconds(ms / 1000); }

// A script of contacts as "dah+0 dit+100 dah-270": the contact, + for down
// or - for up, and the millisecond it happens.
std::vector<platform::ContactEvent> Script(const std::string& text) {
  std::vector<platform::ContactEvent> events;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const auto sign = word.find_first_of("+-");
    const std::string name = word.substr(0, sign);
    const Contact contact = name == "dit"   ? Contact::kDit
                            : name == "dah" ? Contact::kDah
                                            : Contact::kStraight;
    events.push_back({contact, word[sign] == '+', Ms(std::stod(word.substr(sign + 1)))});
  }
  return events;
}

// Every edge the keyer gives for the script, run on to long after its end.
std::vector<KeyEdge> Edges(const KeyerSettings& settings, const std::string& script) {
  Keyer keyer(settings);
  std::vector<KeyEdge> edges;
  for (const auto& event : Script(script)) {
    for (const KeyEdge& edge : keyer.Contact(event)) edges.push_back(edge);
  }
  for (const KeyEdge& edge : keyer.Advance(Seconds(60))) edges.push_back(edge);
  return edges;
}

// The edges as elements: '.' for a mark under two dits, '-' for a longer
// one. The edges must alternate, starting down.
std::string Elements(const std::vector<KeyEdge>& edges) {
  std::string sent;
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
    EXPECT_TRUE(edges[i].down && !edges[i + 1].down) << "edge " << i << " out of turn";
    sent += edges[i + 1].at - edges[i].at < Ms(2 * kDitMs) ? '.' : '-';
  }
  EXPECT_EQ(edges.size() % 2, 0U) << "the signal was left down";
  return sent;
}

KeyerSettings Iambic(KeyerMode mode, bool memory = true) {
  KeyerSettings settings;
  settings.mode = mode;
  settings.dit = Ms(kDitMs);
  settings.ditMemory = settings.dahMemory = memory;
  return settings;
}

// At 20 wpm a dit's mark is 0-60 ms and its space 60-120; a dah's mark
// 0-180 and its space 180-240. The next element is decided when a space ends.
TEST(Keyer, SqueezesAndMemoryByMode) {
  const struct {
    const char* what;
    const char* script;
    bool memory;
    const char* modeA;
    const char* modeB;
  } cases[] = {
      // Dah, dit from 240 to 300; both let go at 270, during the dit.
      {"dah-first squeeze let go during the dit", "dah+0 dit+100 dah-270 dit-270", true, "-.", "-.-"},
      {"the same without memory", "dah+0 dit+100 dah-270 dit-270", false, "-.", "-.-"},
      // Dit, dah from 120 to 300; both let go at 200.
      {"dit-first squeeze let go during the dah", "dit+0 dah+30 dit-200 dah-200", true, ".-", ".-."},
      // Let go in the space after the dit (300-360): the squeeze was held
      // through the dit in both modes, but only B sends the dah after it.
      {"squeeze let go in the space after an element", "dah+0 dit+100 dah-330 dit-330", true, "-.", "-.-"},
      {"squeeze held through four elements", "dit+0 dah+10 dit-500 dah-500", true, ".-.-", ".-.-."},
      // A tap during the other element's mark is remembered only with memory.
      {"dit tapped during a dah", "dah+0 dah-50 dit+100 dit-140", true, "-.", "-."},
      {"dit tapped during a dah, no memory", "dah+0 dah-50 dit+100 dit-140", false, "-", "-"},
      {"dah tapped during a dit", "dit+0 dit-20 dah+30 dah-50", true, ".-", ".-"},
      {"dah tapped during a dit, no memory", "dit+0 dit-20 dah+30 dah-50", false, ".", "."},
      // Tapped while the dah paddle is still held: a squeeze, which B keeps.
      {"dit tapped while the dah is held, no memory", "dah+0 dit+100 dit-140 dah-150", false, "-", "-."},
      // Held until the decision at 240: sent in any mode.
      {"dit pressed during a dah and held", "dah+0 dah-50 dit+100 dit-250", false, "-.", "-."},
      // The same paddle again: during its own mark it is a bounce, in its
      // space a second element.
      {"a contact that bounces as it closes", "dit+0 dit-2 dit+4 dit-30", true, ".", "."},
      {"the dit tapped again in its space", "dit+0 dit-30 dit+80 dit-90", true, "..", ".."},
      {"a held dit repeats", "dit+0 dit-530", true, ".....", "....."},
      {"a held dah repeats", "dah+0 dah-700", true, "---", "---"},
      {"nothing pressed", "", true, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Elements(Edges(Iambic(KeyerMode::kIambicA, c.memory), c.script)), c.modeA)
        << c.what << ", mode A";
    EXPECT_EQ(Elements(Edges(Iambic(KeyerMode::kIambicB, c.memory), c.script)), c.modeB)
        << c.what << ", mode B";
  }
}

// Each memory has its own switch.
TEST(Keyer, DitAndDahMemoryAreSeparate) {
  KeyerSettings settings = Iambic(KeyerMode::kIambicA);
  settings.dahMemory = false;
  EXPECT_EQ(Elements(Edges(settings, "dah+0 dah-50 dit+100 dit-140")), "-.");
  EXPECT_EQ(Elements(Edges(settings, "dit+0 dit-20 dah+30 dah-50")), ".");
  settings.dahMemory = true;
  settings.ditMemory = false;
  EXPECT_EQ(Elements(Edges(settings, "dah+0 dah-50 dit+100 dit-140")), "-");
  EXPECT_EQ(Elements(Edges(settings, "dit+0 dit-20 dah+30 dah-50")), ".-");
}

TEST(Keyer, ReversedPaddlesSwapTheElements) {
  KeyerSettings settings = Iambic(KeyerMode::kIambicB);
  settings.reversed = true;
  EXPECT_EQ(Elements(Edges(settings, "dit+0 dah+100 dit-270 dah-270")), "-.-");
}

// Edges land on the dit grid from the first press, whatever the times of the
// later contacts: a held dit at 20 wpm keys at 0, 120, 240...
TEST(Keyer, ElementsKeepTheirTimesExactly) {
  const std::vector<KeyEdge> expected = {
      {true, Ms(5)}, {false, Ms(65)}, {true, Ms(125)}, {false, Ms(185)}, {true, Ms(245)}, {false, Ms(425)},
  };
  const std::vector<KeyEdge> edges = Edges(Iambic(KeyerMode::kIambicA), "dit+5 dit-130 dah+200 dah-210");
  ASSERT_EQ(edges.size(), expected.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i].down, expected[i].down) << "edge " << i;
    EXPECT_NEAR(edges[i].at.count(), expected[i].at.count(), 1e-9) << "edge " << i;
  }
}

// Weighting lengthens the mark by what it takes from the space after it, so
// the speed stays the same; the dah/dit ratio lengthens the dah alone.
TEST(Keyer, WeightingAndRatioSetTheLengths) {
  const struct {
    double weighting;
    double ratio;
    double ditMarkMs;
    double dahMarkMs;
    double spaceMs;
  } cases[] = {
      {50, 3, 60, 180, 60}, {75, 3, 90, 210, 30}, {25, 3, 30, 150, 90},
      {60, 3, 72, 192, 48}, {50, 4, 60, 240, 60}, {95, 3, 90, 210, 30},  // beyond the range: its end
      {50, 9, 60, 300, 60},
  };
  for (const auto& c : cases) {
    KeyerSettings settings = Iambic(KeyerMode::kIambicB);
    settings.weighting = c.weighting;
    settings.dahDitRatio = c.ratio;
    // A dit, then a dah pressed in its space.
    const std::vector<KeyEdge> edges = Edges(settings, "dit+0 dit-10 dah+" + std::to_string(c.ditMarkMs + 1) +
                                                           " dah-" + std::to_string(c.ditMarkMs + 2));
    ASSERT_EQ(edges.size(), 4U) << "weighting " << c.weighting;
    const double ditMark = (edges[1].at - edges[0].at).count() * 1000;
    const double space = (edges[2].at - edges[1].at).count() * 1000;
    const double dahMark = (edges[3].at - edges[2].at).count() * 1000;
    EXPECT_NEAR(ditMark, c.ditMarkMs, 1e-6) << "weighting " << c.weighting << ", ratio " << c.ratio;
    EXPECT_NEAR(space, c.spaceMs, 1e-6) << "weighting " << c.weighting << ", ratio " << c.ratio;
    EXPECT_NEAR(dahMark, c.dahMarkMs, 1e-6) << "weighting " << c.weighting << ", ratio " << c.ratio;
  }
}

// A straight key's signal is the contact itself, on any input, and in an
// iambic mode the straight contact keys over the paddles.
TEST(Keyer, StraightKeyFollowsTheContact) {
  KeyerSettings settings;
  settings.mode = KeyerMode::kStraight;
  EXPECT_EQ(Edges(settings, "key+10 key-75 key+130 key-400"),
            (std::vector<KeyEdge>{{true, Ms(10)}, {false, Ms(75)}, {true, Ms(130)}, {false, Ms(400)}}));
  EXPECT_EQ(Edges(settings, "dit+10 dah+20 dit-30 dah-50"),
            (std::vector<KeyEdge>{{true, Ms(10)}, {false, Ms(50)}}));
  // The dit pressed under the key runs unheard from 10 to 70; still held
  // when its space ends, it is sent again, now heard.
  EXPECT_EQ(Edges(Iambic(KeyerMode::kIambicB), "key+0 dit+10 key-100 dit-150"),
            (std::vector<KeyEdge>{{true, Ms(0)}, {false, Ms(100)}, {true, Ms(130)}, {false, Ms(190)}}));
}

TEST(Keyer, TellsWhenItNextHasWork) {
  Keyer keyer(Iambic(KeyerMode::kIambicB));
  EXPECT_FALSE(keyer.NextStep());
  keyer.Contact(Contact::kDah, true, Ms(1000));
  EXPECT_TRUE(keyer.Down());
  ASSERT_TRUE(keyer.MarkEnd());
  EXPECT_NEAR(keyer.MarkEnd()->count(), 1.180, 1e-9);
  EXPECT_NEAR(keyer.NextStep()->count(), 1.180, 1e-9);
  keyer.Contact(Contact::kDah, false, Ms(1050));
  EXPECT_EQ(keyer.Advance(Ms(1179)), std::vector<KeyEdge>{});
  EXPECT_EQ(keyer.Advance(Ms(1180)), (std::vector<KeyEdge>{{false, Ms(1180)}}));
  EXPECT_FALSE(keyer.Down());
  EXPECT_FALSE(keyer.MarkEnd());
  EXPECT_NEAR(keyer.NextStep()->count(), 1.240, 1e-9);
  keyer.Advance(Ms(1240));
  EXPECT_FALSE(keyer.NextStep()) << "idle once the space ended with nothing pressed";
}

// Events that come late or twice (a source's timestamps lag the drill's
// clock, a device repeats a state) change nothing they should not.
TEST(Keyer, LateAndRepeatedReportsAreHarmless) {
  Keyer keyer(Iambic(KeyerMode::kIambicA));
  EXPECT_EQ(keyer.Contact(Contact::kDit, true, Ms(100)), (std::vector<KeyEdge>{{true, Ms(100)}}));
  EXPECT_EQ(keyer.Advance(Ms(250)), (std::vector<KeyEdge>{{false, Ms(160)}, {true, Ms(220)}}));
  // Down again while held: no press, so nothing is remembered.
  EXPECT_EQ(keyer.Contact(Contact::kDit, true, Ms(230)), std::vector<KeyEdge>{});
  // Let go "at 150", taken as 250: the dit sounding still ends on its time.
  EXPECT_EQ(keyer.Contact(Contact::kDit, false, Ms(150)), std::vector<KeyEdge>{});
  EXPECT_EQ(keyer.Advance(Ms(400)), (std::vector<KeyEdge>{{false, Ms(280)}}));
  EXPECT_FALSE(keyer.NextStep());
}

// A new speed takes effect from the next element; the mark sounding keeps
// the length it started with.
TEST(Keyer, ASpeedChangeWaitsForTheNextElement) {
  Keyer keyer(Iambic(KeyerMode::kIambicB));
  keyer.Contact(Contact::kDit, true, Ms(0));
  KeyerSettings faster = keyer.Settings();
  faster.dit = keying::DitAtWpm(40);
  keyer.Change(faster);
  EXPECT_EQ(keyer.Advance(Ms(200)),
            (std::vector<KeyEdge>{{false, Ms(60)}, {true, Ms(120)}, {false, Ms(150)}, {true, Ms(180)}}));
}

// Bounce is held back for the debounce time (5 ms unless set) after a
// contact's change and the contact read again then; a clean press acts at
// once.
TEST(Keyer, BounceIsHeldBackAndTheContactReadAgain) {
  KeyerSettings straight;
  straight.mode = KeyerMode::kStraight;
  const KeyerSettings iambic = Iambic(KeyerMode::kIambicA);
  KeyerSettings undebounced = iambic;
  undebounced.debounce = Seconds(0);
  const struct {
    const char* what;
    KeyerSettings settings;
    const char* script;
    std::vector<KeyEdge> edges;
  } cases[] = {
      {"a straight key bouncing as it closes",
       straight,
       "key+0 key-1 key+2 key-3 key+4 key-100",
       {{true, Ms(0)}, {false, Ms(100)}}},
      {"a straight key bouncing as it opens",
       straight,
       "key+0 key-100 key+101 key-102",
       {{true, Ms(0)}, {false, Ms(100)}}},
      {"let go for good within the debounce: read again after it",
       straight,
       "key+0 key-2",
       {{true, Ms(0)}, {false, Ms(5)}}},
      // Let go in the dit's space, bouncing: no second dit.
      {"a paddle bouncing as it opens in a space",
       iambic,
       "dit+0 dit-70 dit+71 dit-72",
       {{true, Ms(0)}, {false, Ms(60)}}},
      {"the same without debouncing",
       undebounced,
       "dit+0 dit-70 dit+71 dit-72",
       {{true, Ms(0)}, {false, Ms(60)}, {true, Ms(120)}, {false, Ms(180)}}},
      // Pressed at 112, bouncing until let go at 115: read again at 117,
      // before the decision at 120, it is up, so no dah (memory off).
      {"a paddle let go within its debounce before a decision",
       Iambic(KeyerMode::kIambicA, false),
       "dit+0 dit-30 dah+112 dah-113 dah+114 dah-115",
       {{true, Ms(0)}, {false, Ms(60)}}},
  };
  for (const auto& c : cases) {
    const std::vector<KeyEdge> edges = Edges(c.settings, c.script);
    ASSERT_EQ(edges.size(), c.edges.size()) << c.what;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      EXPECT_EQ(edges[i].down, c.edges[i].down) << c.what << ", edge " << i;
      EXPECT_NEAR(edges[i].at.count(), c.edges[i].at.count(), 1e-9) << c.what << ", edge " << i;
    }
  }
  Keyer keyer(straight);
  keyer.Contact(Contact::kStraight, true, Ms(0));
  keyer.Contact(Contact::kStraight, false, Ms(1));
  ASSERT_TRUE(keyer.NextStep()) << "the drill must wake when the contact is read again";
  EXPECT_NEAR(keyer.NextStep()->count(), 0.005, 1e-12);
}

// A dit of no length would let a held paddle fill a run with elements.
TEST(Keyer, ADitOfNoLengthIsTakenAsTheShortest) {
  KeyerSettings settings = Iambic(KeyerMode::kIambicB);
  settings.dit = Seconds(0);
  Keyer keyer(settings);
  keyer.Contact(Contact::kDit, true, Seconds(0));
  EXPECT_EQ(keyer.Advance(Seconds(1)).size(), 2 * 42U - 1);
}

}  // namespace
