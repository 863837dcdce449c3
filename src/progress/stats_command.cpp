/*
 * Runs the stats command on a folder's store. It opens the store and reports its notices and any
 * set-aside files they do not mention. It then reads either the sending drill's statistics or the
 * copying ones, according to the mode filter, and writes them as text, CSV or JSON, with an
 * optional chart. Without a store file it says so and still writes the empty statistics.
 */
#include "progress/stats_command.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "morse/recording.h"
#include "progress/plot.h"
#include "progress/sending_store.h"
#include "progress/stats_output.h"
#include "progress/store.h"

namespace progress {

const std::vector<std::string_view>& SessionModes() {
  namespace mode = morse::session_mode;
  // Built once, on the first call; the reference returned stays valid for the rest of the run.
  static const std::vector<std::string_view> modes{
      mode::kTypeAndListen, mode::kRandomGroups, mode::kFilePractice, mode::kGroupCheck, mode::kTest,
      mode::kKoch,          mode::kWeak,         mode::kCallsign,     kSendingMode};
  return modes;
}

bool IsDay(std::string_view text) {
  // The shape is checked first, so the digit arithmetic below only ever sees digits.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto number = [&text](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const std::chrono::year_month_day day{std::chrono::year(number(0, 4)),
                                        std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                        std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  // ok() rejects days the calendar lacks: "2024-02-29" passes, while "2023-02-29" and "2023-13-01"
  // fail.
  return day.ok();
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 16> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d", &local);
  return text.data();
}

namespace {

// Files an earlier run set aside and that are still there, by name.
std::vector<std::string> SetAsideFiles(const std::filesystem::path& folder) {
  const std::string prefix = std::string(kStoreFileName) + ".bad-";
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overload, a folder that cannot be listed gives no names instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The -wal and -shm files beside a set-aside database are left out of the list.
    const bool journal = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.starts_with(prefix) && !journal) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int RunStats(const StatsOptions& options, const std::filesystem::path& folder, const std::string& today,
             std::ostream& out, std::ostream& err) {
  constexpr std::string_view kProgram = "morse-trainer: ";
  Store store(folder);
  Statistics stats;
  SendingStatistics sending;
  // Only the since date reaches the sending read; the candidate filter plays no part there.
  const bool send = options.filter.mode == kSendingMode;
  if (store.Open(false)) {
    for (const std::string& notice : store.Notices()) err << kProgram << notice << '\n';
    for (const std::string& name : SetAsideFiles(folder)) {
      bool told = false;
      // A file that a notice already named is not reported twice.
      for (const std::string& notice : store.Notices()) told = told || notice.find(name) != std::string::npos;
      if (!told) err << kProgram << name << " was set aside earlier and is not read\n";
    }
    const bool read = send ? ReadSendingStatistics(store.Connection(), options.filter.since, sending)
                           : ReadStatistics(store.Connection(), options.filter, stats);
    if (!read) {
      err << kProgram << "cannot read " << store.Path().string() << ": " << sqlite3_errmsg(store.Connection())
          << '\n';
      return 1;
    }
  } else if (!store.Problem().empty()) {
    err << kProgram << store.Problem() << '\n';
    return 1;
  } else {
    err << kProgram << "no practice recorded in this folder yet (no " << kStoreFileName << ")\n";
  }
  switch (options.format) {
    case StatsOptions::Format::kCsv: send ? WriteSendingCsv(sending, out) : WriteCsv(stats, out); break;
    case StatsOptions::Format::kJson: send ? WriteSendingJson(sending, out) : WriteJson(stats, out); break;
    // When a chart is asked for, the copying table is left out of the text output; the chart is
    // drawn from stats alone.
    case StatsOptions::Format::kText:
      if (send) {
        WriteSendingText(sending, out);
      } else if (options.plot.empty()) {
        WriteText(stats, today, out);
      }
      break;
  }
  // Flushed before the chart, so the stream state checked at the end covers everything written.
  out.flush();
  if (!options.plot.empty()) {
    std::string why;
    if (!WritePlot(stats, today, options.plot, why)) {
      err << kProgram << why << '\n';
      return 1;
    }
  }
  return out ? 0 : 1;
}

}  // namespace progress
