/*
 * Decides whether a student moves on: CountForGate totals the latest sessions' symbols and right
 * answers until the rule's minimum is reached, and LessonAfter advances one clamped lesson when
 * that total passes.
 */
#include "learning/lesson_gate.h"

#include <algorithm>

#include "learning/koch.h"

namespace learning {

GateRule Sane(GateRule rule) {
  rule.percent = std::clamp(rule.percent, 1, 100);
  rule.minimumSymbols = std::max(rule.minimumSymbols, 1);
  return rule;
}

SessionScore ScoreOf(const Alignment& alignment) {
  return {static_cast<int>(alignment.symbols.size()), alignment.RightCount()};
}

GateCount CountForGate(std::span<const SessionScore> sessions, GateRule rule) {
  rule = Sane(rule);
  GateCount count;
  // Walks back from the newest session and takes whole sessions, so the total can pass the
  // minimum: a minimum of 100 over sessions of 60 and 50 counts 110.
  for (auto it = sessions.rbegin(); it != sessions.rend() && count.symbols < rule.minimumSymbols; ++it) {
    const int symbols = std::max(it->symbols, 0);
    count.symbols += symbols;
    // A right count outside 0 to the session's symbols counts as none.
    count.right += it->right >= 0 && it->right <= symbols ? it->right : 0;
  }
  // Compared in integers, so 90 right of 100 passes at exactly 90 percent.
  count.passed = count.symbols >= rule.minimumSymbols && count.right * 100 >= rule.percent * count.symbols;
  return count;
}

int LessonAfter(int lesson, std::span<const SessionScore> sessions, GateRule rule) {
  const int current = ClampLesson(lesson);
  return CountForGate(sessions, rule).passed ? ClampLesson(current + 1) : current;
}

}  // namespace learning
