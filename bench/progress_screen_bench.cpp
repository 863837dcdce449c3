// Times the progress screen on a store filled by store_bench: from reading
// the file to the first page drawn, as the student waits for it.
//
//   progress_screen_bench FOLDER

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "learn/progress_screen.h"
#include "platform/keyboard.h"
#include "progress/store.h"
#include "support/harness.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: progress_screen_bench FOLDER (filled by store_bench)\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  if (!std::filesystem::exists(folder / progress::kStoreFileName)) {
    std::fprintf(stderr, "progress_screen_bench: no %s in %s\n", progress::kStoreFileName.data(), argv[1]);
    return 1;
  }
  std::vector<double> runs;
  for (int run = 0; run < 3; ++run) {
    testing_support::Harness h;
    h.Press(platform::keys::kEsc);
    progress::Store store(folder);  // opened afresh each time, as the screen opens it
    const auto start = std::chrono::steady_clock::now();
    h.Run([&] { learn::ShowProgress(h.app, store); });
    runs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("progress screen, first page: %.0f-%.0f ms\n", *std::min_element(runs.begin(), runs.end()),
              *std::max_element(runs.begin(), runs.end()));
  return 0;
}
