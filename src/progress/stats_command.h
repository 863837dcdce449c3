#pragma once
// `morse-trainer stats`: the statistics of the working folder's store.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "progress/statistics.h"

namespace progress {

struct StatsOptions {
  enum class Format { kText, kCsv, kJson };
  Format format = Format::kText;
  std::filesystem::path plot;  // a chart's file; empty for none
  Filter filter;
};

// The sending drill's sessions, kept apart from the others: --mode send
// shows them instead of the copying statistics.
inline constexpr std::string_view kSendingMode = "send";

// The mode names a session can have, as --mode takes them, send last.
const std::vector<std::string_view>& SessionModes();
// True for a real date written "YYYY-MM-DD".
bool IsDay(std::string_view text);
// The local date now, "YYYY-MM-DD".
std::string Today();

// Prints the statistics; the exit status. Without a store, says so and
// prints the empty table. today ends the days shown.
int RunStats(const StatsOptions& options, const std::filesystem::path& folder, const std::string& today,
             std::ostream& out, std::ostream& err);

}  // namespace progress
