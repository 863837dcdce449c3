#include "learn/sending_drill_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "learn/keying_script.h"

namespace {

using learn::Seconds;
using learn_tests::Fist;
using learn_tests::Keying;
using platform::Contact;
using platform::ContactEvent;

keying::KeyerSettings Straight() {
  keying::KeyerSettings settings;
  settings.mode = keying::KeyerMode::kStraight;
  return settings;
}

// Runs the drill on the events, the time going on in 10 ms steps between
// them as the screen's waits would, until the line is over.
learn::SendingResult Drive(learn::SendingDrillModel& drill, const std::vector<ContactEvent>& events,
                           int* sidetoneEdges = nullptr) {
  double now = 0;
  std::size_t next = 0;
  int edges = 0;
  while (!drill.Over(Seconds(now)) && now < 120) {
    while (next < events.size() && events[next].at.count() <= now) {
      edges += static_cast<int>(drill.Contact(events[next++]).size());
    }
    edges += static_cast<int>(drill.Advance(Seconds(now)).size());
    now += 0.010;
  }
  if (sidetoneEdges != nullptr) *sidetoneEdges = edges;
  return drill.Finish();
}

TEST(SendingDrillModel, JudgesTheLineKeyedAgainstTheOneAsked) {
  const core::Tables tables = core::FilledTables();
  struct Case {
    const char* name;
    std::string intended;
    std::string keyed;  // what the fist keys
    Fist fist;
    std::string decoded;
    std::string marks;  // under the alignment
    double dah;         // the dah/dit ratio, to 0.15
    char worst;         // the worst character; 0 where all are keyed right
  };
  Fist heavy;
  heavy.dah = 4;
  Fist cramped;
  cramped.characterGap = 2;  // still a character gap, but short of 3
  Fist slow;
  slow.ditSeconds = 0.150;  // 8 wpm
  const std::vector<Case> cases{
      {"clean", "PARIS PARIS", "PARIS PARIS", {}, "PARIS PARIS", "           ", 3.0, 0},
      {"one wrong", "PARIS PARIS", "PARIS PARSS", {}, "PARIS PARSS", "         ^ ", 3.0, 'I'},
      {"one left out", "PARIS PARIS", "PARIS PRIS", {}, "PARIS PRIS", "       ^   ", 3.0, 'A'},
      {"heavy dahs", "PARIS PARIS", "PARIS PARIS", heavy, "PARIS PARIS", "           ", 4.0, 0},
      {"slow", "KM KM", "KM KM", slow, "KM KM", "     ", 3.0, 0},
      {"cramped", "TEST CQ", "TEST CQ", cramped, "TEST CQ", "       ", 3.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    learn::SendingDrillModel drill(tables, c.intended, Straight());
    int sidetoneEdges = 0;
    const std::vector<ContactEvent> events = Keying(tables, c.keyed, c.fist);
    const learn::SendingResult result = Drive(drill, events, &sidetoneEdges);
    EXPECT_EQ(sidetoneEdges, static_cast<int>(events.size())) << "every contact sounds";
    EXPECT_EQ(result.decoded, c.decoded);
    const learn::AlignmentLines lines = learn::AlignmentOf(result);
    EXPECT_EQ(lines.intended, c.intended);
    EXPECT_EQ(lines.marks, c.marks);
    ASSERT_EQ(result.timing.size(), 5U);
    // The dit tracked follows the fist's dahs too: its ratio is what is the fist's own.
    ASSERT_TRUE(result.report.overall.dahDitRatio);
    EXPECT_NEAR(*result.report.overall.dahDitRatio, c.dah, 0.15) << "dah/dit";
    EXPECT_NEAR(result.timing[3].measured.mean, c.fist.characterGap, 0.3) << "character gap";
    ASSERT_FALSE(result.report.worst.empty());
    if (c.worst != 0) {
      EXPECT_EQ(result.report.worst.front().symbol, c.worst);
    }
    const progress::SendingSession session =
        learn::SessionOf(result, "2027-01-01 10:00:00", 20, "terminal", "done");
    int right = 0;
    for (const progress::SentSymbol& s : session.symbols) {
      right += s.right ? 1 : 0;
      EXPECT_EQ(c.intended[static_cast<std::size_t>(s.position)], s.intended) << "position " << s.position;
    }
    EXPECT_EQ(right, static_cast<int>(std::count(c.marks.begin(), c.marks.end(), ' ') -
                                      std::count(c.intended.begin(), c.intended.end(), ' ')));
  }
}

// Each bar is as long as its part and the target marked where it lies: 5
// columns a dit at 40 columns.
TEST(SendingDrillModel, TheBarsShowEachPartAgainstItsTarget) {
  const learn::TimingRow dit{"Dit", 1, {1.0, 0.1, 12}};
  const learn::TimingRow dah{"Dah", 3, {2.0, 0.2, 8}};
  const learn::TimingRow word{"Word gap", 7, {0, 0, 0}};
  const learn::TimingRow one{"Character gap", 3, {3.5, 0, 1}};
  const std::vector<std::string> bars = learn::TimingBars({dit, dah, word, one}, 40);
  ASSERT_EQ(bars.size(), 4U);
  const std::string block(1, static_cast<char>(219));
  const std::string target(1, static_cast<char>(179));
  const auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // 5 columns a dit: the dit's bar reaches its target's column.
  EXPECT_EQ(bars[0], "Dit           1.00 " + std::string(1, static_cast<char>(241)) + "0.10  " +
                         repeat(block, 5) + target + std::string(34, ' '));
  EXPECT_EQ(bars[1], "Dah           2.00 " + std::string(1, static_cast<char>(241)) + "0.20  " +
                         repeat(block, 10) + std::string(5, ' ') + target + std::string(24, ' '));
  EXPECT_EQ(bars[2], "Word gap        none keyed");
  EXPECT_EQ(bars[3], "Character gap 3.50        " + repeat(block, 15) + target + repeat(block, 2) +
                         std::string(22, ' '));
}

// Paddles through an iambic keyer: each element is one tap, the keyer times
// it, and the decoder reads what the keyer made.
TEST(SendingDrillModel, PaddlesAreKeyedThroughTheKeyer) {
  const core::Tables tables = core::FilledTables();
  keying::KeyerSettings iambic;
  iambic.mode = keying::KeyerMode::kIambicB;
  const double dit = iambic.dit.count();
  learn::SendingDrillModel drill(tables, "TEST MK", iambic);
  std::vector<ContactEvent> taps;
  double t = 1.0;
  for (const char c : std::string("TEST MK")) {
    if (c == ' ') {
      t += 4 * dit;
      continue;
    }
    for (const char element : core::FindPattern(tables, c)) {
      const Contact paddle = element == 'a' ? Contact::kDah : Contact::kDit;
      taps.push_back({paddle, true, Seconds(t)});
      taps.push_back({paddle, false, Seconds(t + dit / 2)});
      t += (element == 'a' ? 4 : 2) * dit;  // the element and its space
    }
    t += 2 * dit;
  }
  const learn::SendingResult result = Drive(drill, taps);
  EXPECT_EQ(result.decoded, "TEST MK");
  ASSERT_TRUE(result.report.overall.dahDitRatio);
  EXPECT_NEAR(*result.report.overall.dahDitRatio, 3, 0.05) << "the keyer's own";
}

// A key held down when the line is ended counts as released then.
TEST(SendingDrillModel, AKeyStillDownAtTheEndEndsItsMark) {
  const core::Tables tables = core::FilledTables();
  learn::SendingDrillModel drill(tables, "E", Straight());
  drill.Contact({Contact::kStraight, true, Seconds(1.0)});
  drill.Advance(Seconds(1.5));
  EXPECT_TRUE(drill.KeyDown());
  EXPECT_FALSE(drill.Over(Seconds(30)));
  const learn::SendingResult result = drill.Finish();
  EXPECT_EQ(result.report.overall.dit.count + result.report.overall.dah.count, 1);
}

}  // namespace
