// Fills a statistics store with a year of daily practice and times what the
// student waits for: opening the file, the stats command, recording one pass.
//
//   store_bench [FOLDER] [SYMBOLS]     (default: a new temporary folder, 1000000)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "progress/statistics.h"
#include "progress/stats_command.h"
#include "progress/stats_output.h"
#include "progress/store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A year of sessions: three a day, a third of them answered symbol by symbol.
bool Fill(const fs::path& folder, long symbols) {
  const std::string family = "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X+";
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> response(250, 1800);
  const char* modes[] = {"random-groups", "group-check", "test"};
  constexpr int kSessions = 365 * 3;
  const long perSession = symbols / kSessions;
  progress::Store store(folder);
  for (int s = 0; s < kSessions; ++s) {
    const int day = s / 3;
    char started[32];
    std::snprintf(started, sizeof started, "2026-%02d-%02d %02d:00:00", 1 + day / 31 % 12, 1 + day % 28,
                  8 + s % 3 * 4);
    core::PracticeSession session{started, modes[s % 3], 20, s % 3 == 2 ? "ANN" : "", {}};
    for (long i = 0; i < perSession + (s < symbols % kSessions ? 1 : 0); ++i) {
      const char sent = family[pick(random)];
      const bool right = percent(random) < 90;
      const std::string answer = right ? std::string(1, sent) : std::string(1, family[pick(random)]);
      session.symbols.push_back({static_cast<int>(i), sent, answer, right && answer[0] == sent,
                                 s % 3 == 0 ? std::optional<int>(response(random)) : std::nullopt});
    }
    if (!store.Record(session).recorded) {
      std::fprintf(stderr, "store_bench: %s\n", store.Problem().c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    folder = pattern;
  }
  const long symbols = argc > 2 ? std::stol(argv[2]) : 1000000;
  fs::remove(folder / progress::kStoreFileName);

  Clock::time_point start = Clock::now();
  if (!Fill(folder, symbols)) return 1;
  std::printf("filled %ld symbols in 1095 sessions: %.0f ms\n", symbols, MillisecondsSince(start));
  std::printf("file size: %.1f MB\n",
              static_cast<double>(fs::file_size(folder / progress::kStoreFileName)) / 1e6);

  // The command as a student runs it: open (with the file's check), read,
  // print; three runs, the fastest and the slowest.
  for (const auto format : {progress::StatsOptions::Format::kText, progress::StatsOptions::Format::kCsv,
                            progress::StatsOptions::Format::kJson}) {
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
      std::ostringstream out;
      std::ostringstream err;
      progress::StatsOptions options;
      options.format = format;
      start = Clock::now();
      progress::RunStats(options, folder, "2026-12-31", out, err);
      runs.push_back(MillisecondsSince(start));
    }
    std::printf("stats (%s): %.0f-%.0f ms\n",
                format == progress::StatsOptions::Format::kText  ? "text"
                : format == progress::StatsOptions::Format::kCsv ? "csv"
                                                                 : "json",
                *std::min_element(runs.begin(), runs.end()), *std::max_element(runs.begin(), runs.end()));
  }
  {
    // The two halves of the command: opening (the file's check included)
    // and the one pass over the symbols.
    progress::Store reader(folder);
    start = Clock::now();
    reader.Open(false);
    std::printf("open (quick_check): %.0f ms\n", MillisecondsSince(start));
    progress::Statistics stats;
    start = Clock::now();
    progress::ReadStatistics(reader.Connection(), {}, stats);
    std::printf("reading the statistics: %.0f ms\n", MillisecondsSince(start));
  }
  {
    progress::StatsOptions options;
    options.filter.since = "2026-11-01";
    options.filter.mode = "random-groups";
    std::ostringstream out;
    std::ostringstream err;
    start = Clock::now();
    progress::RunStats(options, folder, "2026-12-31", out, err);
    std::printf("stats --since 2026-11-01 --mode random-groups: %.0f ms\n", MillisecondsSince(start));
  }

  // Recording: the first pass of a session opens the file; later ones only
  // write. A pass of 100 single symbols, as a checked pass leaves it.
  progress::Store store(folder);
  core::PracticeSession pass{"2026-12-31 20:00:00", "random-groups", 20, "", {}};
  for (int i = 0; i < 100; ++i) pass.symbols.push_back({i, 'K', "K", true, 600});
  start = Clock::now();
  store.Record(pass);
  std::printf("first record (open, check, write 100 symbols): %.1f ms\n", MillisecondsSince(start));
  std::vector<double> writes;
  for (int i = 0; i < 50; ++i) {
    start = Clock::now();
    store.Record(pass);
    writes.push_back(MillisecondsSince(start));
  }
  std::sort(writes.begin(), writes.end());
  std::printf("later records of 100 symbols: median %.2f ms, slowest %.2f ms\n", writes[writes.size() / 2],
              writes.back());
  std::printf("folder: %s\n", folder.c_str());
  return 0;
}
