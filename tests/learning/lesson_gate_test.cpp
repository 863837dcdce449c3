/*
 * Checks the gate that lets a student leave a Koch lesson. CountForGate goes back from the latest
 * session, taking whole sessions until the rule's symbol count is met, and passes when the share
 * right reaches the rule's accuracy. ScoreOf counts a session from AlignCopy's alignment of sent
 * and copied text. LessonAfter uses the gate to move on by at most one lesson.
 */
#include "learning/lesson_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "learning/koch.h"

namespace {

using learning::GateRule;
using learning::SessionScore;

TEST(LessonGate, OpensAtTheSetAccuracyOverEnoughOfTheLatestSessions) {
  struct Case {
    std::string_view name;
    std::vector<SessionScore> sessions;  // oldest first
    GateRule rule;
    bool passed;
    std::int64_t symbols;
  };
  // The default rule needs 90 % over at least 100 symbols. A session that is too small pulls in
  // the one before it whole: 60 + 60 symbols with 90 right is 75 %. Counts that cannot be true add
  // nothing right, and negative sessions add nothing. An accuracy above 100 and a zero minimum are
  // brought into range, so one right out of one passes.
  const Case cases[] = {
      {"95 % over 100", {{100, 95}}, {}, true, 100},
      {"85 % over 100", {{100, 85}}, {}, false, 100},
      {"95 % over 99", {{99, 95}}, {}, false, 99},
      {"exactly 90 %", {{100, 90}}, {}, true, 100},
      {"just under", {{100, 89}}, {}, false, 100},
      {"two sessions together", {{50, 50}, {50, 40}}, {}, true, 100},
      {"an old poor session is not counted", {{200, 20}, {100, 95}}, {}, true, 100},
      {"a session is taken whole", {{60, 60}, {60, 30}}, {}, false, 120},
      {"the latest sessions decide", {{100, 100}, {100, 80}}, {}, false, 100},
      {"no sessions", {}, {}, false, 0},
      {"a stricter rule", {{50, 48}}, {95, 50}, true, 50},
      {"a stricter rule, missed", {{50, 47}}, {95, 50}, false, 50},
      {"impossible counts count as none right", {{100, 101}}, {}, false, 100},
      {"negative counts", {{100, 95}, {-5, -5}}, {}, true, 100},
      {"a rule out of range is brought in", {{1, 1}}, {150, 0}, true, 1},
  };
  for (const Case& c : cases) {
    const learning::GateCount count = learning::CountForGate(c.sessions, c.rule);
    EXPECT_EQ(count.passed, c.passed) << c.name;
    EXPECT_EQ(count.symbols, c.symbols) << c.name;
  }
}

TEST(LessonGate, CountsASessionFromItsAlignedCopy) {
  // Ninety-five of a hundred right, a dropped symbol costing only its place.
  std::string sent;
  std::string copied;
  // The first five of twenty groups drop U. That leaves 95 of 100 sent symbols right.
  for (int g = 0; g < 20; ++g) {
    sent += "KMRSU ";
    copied += g < 5 ? "KMRS " : "KMRSU ";
  }
  // Alignment lets a dropped symbol cost only its own place, so the symbols after it in the copy
  // are not all counted as wrong.
  const SessionScore score = learning::ScoreOf(learning::AlignCopy(sent, copied));
  EXPECT_EQ(score.symbols, 100);
  EXPECT_EQ(score.right, 95);
  EXPECT_TRUE(learning::CountForGate(std::vector<SessionScore>{score}, {}).passed);
}

TEST(LessonGate, MovesOnOneLessonAndNoFurtherThanTheLast) {
  const std::vector<SessionScore> good{{100, 95}};
  const std::vector<SessionScore> poor{{100, 85}};
  EXPECT_EQ(learning::LessonAfter(5, good, {}), 6);
  EXPECT_EQ(learning::LessonAfter(5, poor, {}), 5);
  EXPECT_EQ(learning::LessonAfter(learning::kLastLesson, good, {}), learning::kLastLesson);
  // A lesson below 1 is raised to lesson 1 even when the gate fails, and a pass at the last lesson
  // stays there.
  EXPECT_EQ(learning::LessonAfter(0, poor, {}), 1);
}

}  // namespace
