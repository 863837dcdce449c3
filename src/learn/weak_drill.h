#pragma once
// The weak-character drill: single symbols of the unlocked lessons, each
// answered with one key as soon as it is heard. The pick weighs what the
// store knows of the student (learning::WeakDrill), and each answer counts at
// once, so a symbol just missed, and the one it was taken for, come up more.
// A miss shows the symbol sent and sends it again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "learn/learn_context.h"
#include "learning/learner_stats.h"

namespace learn {

// One answer counted into the statistics: a wrong one is a confusion of the
// symbol sent with the key typed; 0 for no symbol typed, a miss only.
void CountAnswer(learning::LearnerStats& stats, char sent, char answer, std::int64_t when);

struct WeakOutcome {
  std::string prompts;  // every symbol sent, in order
  std::string answers;  // the key typed for each, a space for none
};

// Runs the drill until Esc; answered prompts are recorded (mode "weak").
WeakOutcome RunWeakDrill(LearnContext& context);

}  // namespace learn
