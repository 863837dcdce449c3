// The learning models at their largest: the weak-character drill's next pick
// with the whole course unlocked and every pair of symbols confused (must
// stay far under 10 ms, so it never delays the next prompt), and the copy
// alignment of Koch sessions from a minute to an hour at 20 wpm (its time
// grows with the session, not its square: Complexity oN).

#include <benchmark/benchmark.h>

#include <string>

#include "learning/copy_alignment.h"
#include "learning/koch.h"
#include "learning/weak_pick.h"

namespace {

learning::LearnerStats FullCourseStats() {
  learning::LearnerStats stats;
  const std::string_view symbols = learning::kKochOrder;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const auto n = static_cast<std::int64_t>(i);
    stats.symbols.push_back({symbols[i], 20000 + n, 18000 + n * 10, 500.0 + static_cast<double>(i) * 20});
    for (std::size_t j = 0; j < symbols.size(); ++j) {
      if (i != j)
        stats.confusions.push_back({symbols[i], symbols[j], 1 + static_cast<std::int64_t>((i + j) % 7), n});
    }
  }
  return stats;
}

void WeakPick(benchmark::State& state) {
  const learning::LearnerStats stats = FullCourseStats();
  learning::WeakDrill drill(std::string(learning::kKochOrder), 1);
  for (auto _ : state) benchmark::DoNotOptimize(drill.Next(stats));
}
BENCHMARK(WeakPick)->Unit(benchmark::kMicrosecond);

// A session of `groups` groups, copied with a slip every fifty symbols.
void AlignSession(benchmark::State& state) {
  learning::SeededRandom random(2);
  const std::vector<std::string> groups =
      learning::KochGroups(learning::kLastLesson, static_cast<int>(state.range(0)), random);
  std::string sent;
  std::string copied;
  int count = 0;
  for (const std::string& g : groups) {
    if (!sent.empty()) {
      sent += ' ';
      copied += ' ';
    }
    sent += g;
    for (const char c : g) {
      if (++count % 50 != 0) copied += c;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(learning::AlignCopy(sent, copied));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AlignSession)
    ->Arg(20)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
