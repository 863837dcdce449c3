/*
 * StatsAccumulator keeps per-symbol counts and recent response times, and per sent-and-heard pair
 * confusion counts, in ordered maps as Record is called. Snapshot copies them into a LearnerStats
 * in ascending key order, each symbol's response figure the median of its kept times.
 * LearnerStats::Find and MostConfusedWith search those vectors one by one.
 */
#include "learning/learner_stats.h"

#include <algorithm>
#include <tuple>

namespace learning {

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  // An even count averages the middle two: 100, 200, 300, 400 gives 250. Callers pass a non-empty
  // vector.
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

const SymbolStats* LearnerStats::Find(char symbol) const {
  for (const SymbolStats& s : symbols) {
    if (s.symbol == symbol) return &s;
  }
  return nullptr;
}

std::optional<char> MostConfusedWith(const LearnerStats& stats, char sent) {
  const Confusion* best = nullptr;
  for (const Confusion& c : stats.confusions) {
    if (c.sent != sent || c.heard == sent || c.count <= 0) continue;
    // Higher count, then later, then the lower character.
    if (best == nullptr ||
        std::tie(c.count, c.lastTime, best->heard) > std::tie(best->count, best->lastTime, c.heard)) {
      best = &c;
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->heard;
}

void StatsAccumulator::Record(char sent, std::optional<char> firstAnswer, std::optional<double> responseMs,
                              std::int64_t when) {
  Entry& entry = entries_[sent];
  ++entry.sent;
  // No answer never equals sent: the position counts as sent but not correct, and no confusion is
  // recorded.
  if (firstAnswer == sent) ++entry.correct;
  if (responseMs && *responseMs >= 0) {
    entry.recent.push_back(*responseMs);
    // Dropping the front keeps the latest kRecentResponses times; negative times were never added.
    if (entry.recent.size() > kRecentResponses) entry.recent.erase(entry.recent.begin());
  }
  if (firstAnswer && *firstAnswer != sent) {
    Confusion& c = confusions_[{sent, *firstAnswer}];
    c.sent = sent;
    c.heard = *firstAnswer;
    ++c.count;
    // The maximum keeps lastTime from moving back when records arrive out of order.
    c.lastTime = std::max(c.lastTime, when);
  }
}

LearnerStats StatsAccumulator::Snapshot() const {
  LearnerStats stats;
  for (const auto& [symbol, entry] : entries_) {
    SymbolStats s{symbol, entry.sent, entry.correct, std::nullopt};
    if (!entry.recent.empty()) s.responseMs = Median(entry.recent);
    stats.symbols.push_back(s);
  }
  for (const auto& [pair, c] : confusions_) stats.confusions.push_back(c);
  return stats;
}

}  // namespace learning
