// Editing keys on long texts: each key redraws only the window's rows and
// walks the text at most once, so the time per key grows linearly with the
// text (the insert itself), never quadratically.
//
// Expect the per-key time to grow no faster than the text: Complexity oN.

#include <benchmark/benchmark.h>

#include <string>

#include "support/harness.h"
#include "ui/editor.h"

namespace {

namespace keys = platform::keys;

std::string Text(std::int64_t length) {
  std::string text;
  text.reserve(static_cast<std::size_t>(length));
  for (std::int64_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// 100 keys per run: paging to the middle, typing, deleting, moving.
void EditKeys(benchmark::State& state) {
  const std::string original = Text(state.range(0));
  constexpr int kKeysPerRun = 100;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::Harness h;
    std::string text = original;
    h.Press(keys::kPageDown, 20);
    h.Type("CQ CQ DE TEST ");
    h.Press(keys::kBackspace, 14);
    h.Press(keys::kDel, 10);
    h.Press(keys::kDown, 20);
    h.Press(keys::kUp, 20);
    h.Press(keys::kEnd, 2);
    state.ResumeTiming();
    h.Run([&] { ui::EditText(h.app, {6, 22, 10, 70}, text, {}, {}); });
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * kKeysPerRun);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(EditKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
