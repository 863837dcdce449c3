#pragma once
// A Koch course session: groups of five from the lesson's symbols, sent for
// the minutes chosen while the student copies them as they play; the copy is
// compared at the end by alignment, every symbol goes to the statistics, the
// session's score to the lesson history, and the next lesson opens when the
// gate passes.

#include <string>
#include <vector>

#include "learn/learn_context.h"
#include "learning/copy_alignment.h"
#include "learning/random_source.h"

namespace learn {

// The groups of one session at the settings' lesson, speed and length.
std::vector<std::string> DrawSessionGroups(const LearnContext& context, learning::SeededRandom& random);

struct KochOutcome {
  bool scored = false;  // false when the student stopped it
  int lesson = 0;       // the lesson it was of
  learning::Alignment alignment;
  int nextLesson = 0;  // the lesson offered after it
};

// The start prompt, the session and its results screen.
KochOutcome RunKochSession(LearnContext& context);

}  // namespace learn
