/*
 * Draws practice text for a single student. Koch groups come from a seeded random and weak-symbol
 * groups from WeakDrill. FolderStats reads a folder's progress store and maps its summaries and
 * confusions into the LearnerStats the weak pick weighs. The same seed always gives the same text.
 */
#include "cli/drawn_groups.h"

#include <string_view>
#include <vector>

#include "learning/koch.h"
#include "learning/random_source.h"
#include "learning/weak_pick.h"
#include "progress/store.h"

namespace cli {

std::string KochText(int lesson, int groups, std::uint64_t seed) {
  learning::SeededRandom random(seed);
  std::string text;
  for (const std::string& group : learning::KochGroups(lesson, groups, random)) text += group + ' ';
  return text;
}

std::string WeakText(const learning::LearnerStats& stats, std::optional<int> lesson, int groups,
                     std::uint64_t seed) {
  learning::WeakDrill drill(learning::WeakSymbolSet(stats, lesson), seed);
  // No unlocked symbols means there is nothing to draw, and callers get an empty string.
  if (drill.Unlocked().empty()) return "";
  std::string text;
  for (int group = 0; group < groups; ++group) {
    for (int i = 0; i < learning::kGroupSize; ++i) text += drill.Next(stats);
    text += ' ';
  }
  return text;
}

learning::LearnerStats LearnerStatsFrom(const progress::Statistics& statistics) {
  learning::LearnerStats stats;
  for (const progress::SymbolSummary& s : statistics.symbols) {
    learning::SymbolStats symbol{s.symbol, s.sent, s.correct, std::nullopt};
    if (s.medianResponseMs) symbol.responseMs = *s.medianResponseMs;
    stats.symbols.push_back(symbol);
  }
  for (const progress::Confusion& c : statistics.confusions) {
    // Confusions whose answer is not a single symbol cannot fit a symbol pair and are skipped.
    if (c.answer.size() != 1) continue;
    const progress::SymbolSummary* summary = nullptr;
    // Finds the summary of the sent symbol; with duplicates, the last one wins.
    for (const progress::SymbolSummary& s : statistics.symbols) {
      if (s.symbol == c.sent) summary = &s;
    }
    const bool latest = summary != nullptr && summary->confusedWith == c.answer;
    // Only the confusion matching the summary's confusedWith gets 1 in its last field; all others
    // get 0.
    stats.confusions.push_back({c.sent, c.answer[0], c.count, latest ? 1 : 0});
  }
  return stats;
}

std::optional<learning::LearnerStats> FolderStats(const std::filesystem::path& folder, std::string& error,
                                                  std::vector<std::string>& notices) {
  progress::Store store(folder);
  const bool open = store.Open(false);
  notices = store.Notices();
  if (!open) {
    // A store that did not open but reports no problem gives empty statistics instead of an error.
    if (store.Problem().empty()) return learning::LearnerStats{};
    error = store.Problem();
    return std::nullopt;
  }
  progress::Statistics statistics;
  if (!progress::ReadStatistics(store.Connection(), {}, statistics)) {
    // The message joins the store's path with SQLite's own error text.
    error = "cannot read " + store.Path().string() + ": " + sqlite3_errmsg(store.Connection());
    return std::nullopt;
  }
  return LearnerStatsFrom(statistics);
}

}  // namespace cli
