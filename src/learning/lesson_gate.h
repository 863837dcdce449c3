#pragma once
// When the next Koch lesson opens: at a set accuracy over at least a set
// number of symbols of the current lesson (90 % over 100 unless the student
// changes them), the figure Koch courses have long used. It is counted over
// the latest sessions of the lesson, the newest first, taken whole until
// they hold enough symbols: the student's present form decides, not the
// struggle of the first sessions, and a session is never split.
// Accuracy is compared in whole numbers (right x 100 >= percent x symbols),
// so 90 % over 100 symbols needs exactly 90 right on any machine.

#include <cstdint>
#include <span>

#include "learning/copy_alignment.h"

namespace learning {

struct GateRule {
  int percent = 90;          // at least this share right at the first try; 1..100
  int minimumSymbols = 100;  // over at least this many symbols; 1 or more
};

// One session of the current lesson: symbols sent and right at the first try.
struct SessionScore {
  int symbols = 0;
  int right = 0;
};

// A Koch session's score from its copy.
SessionScore ScoreOf(const Alignment& alignment);

struct GateCount {
  std::int64_t symbols = 0;
  std::int64_t right = 0;
  bool passed = false;
};

// The rule with its numbers brought into range.
GateRule Sane(GateRule rule);
// The count over the latest sessions (`sessions` oldest first) and whether it
// passes; sessions with impossible counts (negative, more right than sent)
// are taken as having none right.
GateCount CountForGate(std::span<const SessionScore> sessions, GateRule rule);
// The lesson to offer after those sessions of `lesson`: the next one when the
// gate passes, up to the course's last.
int LessonAfter(int lesson, std::span<const SessionScore> sessions, GateRule rule);

}  // namespace learning
