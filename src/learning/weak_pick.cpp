/*
 * Decides how often each unlocked symbol comes up in the weak-character drill. WeakWeights scores
 * each symbol by a smoothed error rate plus a slowness term measured against the median response
 * time. WeakShares then lifts the confusion partners of the previous prompt, and FloorShares
 * normalises the result with the floor that FloorFor gives. WeakDrill::Next draws an index from
 * those shares and remembers the symbol, so the following call pairs with it. WeakSymbolSet builds
 * the set the drill draws from.
 */
#include "learning/weak_pick.h"

#include <algorithm>
#include <cmath>

#include "learning/koch.h"

namespace learning {

namespace {

// One imagined miss in four imagined sends, so a symbol with no record at all weighs (0 + 0 + 1) /
// (0 + 0 + 4) = 0.25.
constexpr double kPriorWrong = 1;
constexpr double kPriorTotal = 4;
constexpr double kSlownessWeight = 0.25;
constexpr double kMostSlowness = 2;

// Times `symbol` was the wrong first answer for another symbol.
double GivenWrongly(const LearnerStats& stats, char symbol) {
  double count = 0;
  // A record whose heard equals sent is a right answer and is skipped; negative counts add
  // nothing.
  for (const Confusion& c : stats.confusions) {
    if (c.heard == symbol && c.sent != symbol)
      count += static_cast<double>(std::max<std::int64_t>(c.count, 0));
  }
  return count;
}

double ErrorRate(const SymbolStats* s, double givenWrongly) {
  const double sent = s == nullptr ? 0 : static_cast<double>(std::max<std::int64_t>(s->sent, 0));
  // Correct is clamped into [0, sent] so the rate stays between 0 and 1. Example: sent 2, correct
  // 1, given 0 gives 2/6 = 0.33; with given 3 it becomes 5/9 = 0.56.
  const double correct = s == nullptr ? 0 : std::clamp(static_cast<double>(s->correct), 0.0, sent);
  return (sent - correct + givenWrongly + kPriorWrong) / (sent + givenWrongly + kPriorTotal);
}

std::optional<double> UsableTime(const SymbolStats* s) {
  // A time must be present, finite and positive; otherwise the symbol adds no slowness and stays
  // out of the median.
  if (s == nullptr || !s->responseMs || !std::isfinite(*s->responseMs) || *s->responseMs <= 0)
    return std::nullopt;
  return s->responseMs;
}

// The median response time over the unlocked symbols that have one.
std::optional<double> MedianTime(std::string_view unlocked, const LearnerStats& stats) {
  std::vector<double> times;
  for (const char c : unlocked) {
    if (const auto t = UsableTime(stats.Find(c))) times.push_back(*t);
  }
  if (times.empty()) return std::nullopt;
  std::sort(times.begin(), times.end());
  const std::size_t mid = times.size() / 2;
  // An even count averages the middle two: 300, 400, 500, 600 give 450.
  return times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

// Confusions between a and b, either way round.
std::int64_t PairCount(const LearnerStats& stats, char a, char b) {
  std::int64_t count = 0;
  for (const Confusion& c : stats.confusions) {
    // Both directions count, so R heard as U and U heard as R add to the same pair.
    if ((c.sent == a && c.heard == b) || (c.sent == b && c.heard == a))
      count += std::max<std::int64_t>(c.count, 0);
  }
  return count;
}

}  // namespace

std::vector<double> WeakWeights(std::string_view unlocked, const LearnerStats& stats) {
  const std::optional<double> median = MedianTime(unlocked, stats);
  std::vector<double> weights;
  weights.reserve(unlocked.size());
  for (const char c : unlocked) {
    const SymbolStats* s = stats.Find(c);
    double w = ErrorRate(s, GivenWrongly(stats, c));
    // Slowness is added only when both this symbol and the median have a time. Example: t 900
    // against median 450 gives 900 / 450 - 1 = 1, which adds 0.25; anything at or under the median
    // adds 0.
    if (const auto t = UsableTime(s); t && median) {
      // Two statements: a compiler that fuses a multiply and an add inside
      // one expression (clang by default) cannot round this differently.
      const double slowness = kSlownessWeight * std::clamp(*t / *median - 1, 0.0, kMostSlowness);
      w += slowness;
    }
    weights.push_back(w);
  }
  return weights;
}

std::vector<double> FloorShares(std::span<const double> weights, double floor) {
  const std::size_t n = weights.size();
  // Even shares are the fallback, returned as they stand when no weight is positive, when the
  // floor is negative or NaN, or when n floors would reach 1. An empty input gives an empty
  // vector.
  std::vector<double> shares(n, n == 0 ? 0 : 1 / static_cast<double>(n));
  std::vector<double> w(weights.begin(), weights.end());
  for (double& x : w) x = std::isfinite(x) && x > 0 ? x : 0;
  const bool anyWeight = std::any_of(w.begin(), w.end(), [](double x) { return x > 0; });
  // The negated comparison also rejects a NaN floor.
  if (!anyWeight || !(floor >= 0) || static_cast<double>(n) * floor >= 1) return shares;
  std::vector<bool> raised(n, false);
  // Raise the smallest to the floor until the rest, shared out in proportion,
  // all stand above it; at most n rounds, as each raises one more or stops.
  for (;;) {
    // What the unraised symbols share is 1 minus a floor for each raised one. A raised symbol is
    // never lowered again.
    double free = 1;
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (raised[i])
        free -= floor;
      else
        total += w[i];
    }
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (raised[i]) {
        shares[i] = floor;
        continue;
      }
      // Example: weights 1, 1, 8 with floor 0.15. The first round gives 0.1, 0.1 and 0.8, so the
      // first two are raised. The second shares the remaining 0.7 over weight 8, giving 0.15,
      // 0.15, 0.7. A zero total gives 0, which the floor then raises.
      shares[i] = total > 0 ? free * w[i] / total : 0;
      if (shares[i] < floor) {
        raised[i] = true;
        changed = true;
      }
    }
    if (!changed) return shares;
  }
}

double FloorFor(std::size_t symbols) {
  // For 11 symbols this is 0.5 / 11 = 0.045; for 40 symbols 0.0125 falls below kFloorShare, so
  // 0.02 is used.
  return symbols == 0 ? kFloorShare : std::max(kFloorShare, 0.5 / static_cast<double>(symbols));
}

std::vector<double> WeakShares(std::string_view unlocked, const LearnerStats& stats, char previous) {
  std::vector<double> weights = WeakWeights(unlocked, stats);
  const std::size_t at = unlocked.find(previous);
  // There is no pairing for the first prompt (0) or for a previous symbol outside the set. Past
  // this check the set is non-empty, so max_element below has an element.
  if (previous != 0 && at != std::string_view::npos) {
    std::vector<std::int64_t> pairs(unlocked.size(), 0);
    for (std::size_t i = 0; i < unlocked.size(); ++i) {
      // The previous symbol's own entry stays 0, so it never counts as its own partner.
      if (i != at) pairs[i] = PairCount(stats, previous, unlocked[i]);
    }
    const std::int64_t most = *std::max_element(pairs.begin(), pairs.end());
    for (std::size_t i = 0; most > 0 && i < unlocked.size(); ++i) {
      // Example: weights[at] 0.5 with pair counts 4 and 2 (most 4) gives partners 0.5 and 0.25.
      // Each partner only raises a weight, never lowers it.
      const double partner = weights[at] * static_cast<double>(pairs[i]) / static_cast<double>(most);
      weights[i] = std::max(weights[i], partner);
    }
  }
  return FloorShares(weights, FloorFor(unlocked.size()));
}

std::string WeakSymbolSet(const LearnerStats& stats, std::optional<int> lesson) {
  std::string wanted;
  for (const SymbolStats& s : stats.symbols) {
    // Only symbols sent at least once are wanted; duplicates do no harm, since the set below is
    // built by walking the course order.
    if (s.sent > 0 && s.symbol != 0) wanted += s.symbol;
  }
  if (lesson) wanted += LessonSymbols(*lesson);
  std::string set;
  for (const char c : kKochOrder) {
    if (wanted.find(c) != std::string::npos) set += c;
  }
  std::string others;
  for (const char c : wanted) {
    // Symbols outside the course are deduplicated and sorted by character value after the course
    // ones.
    if (kKochOrder.find(c) == std::string_view::npos && others.find(c) == std::string::npos) others += c;
  }
  std::sort(others.begin(), others.end());
  return set + others;
}

char WeakDrill::Next(const LearnerStats& stats) {
  // An empty set returns before any draw, so the random sequence is not advanced.
  if (unlocked_.empty()) return 0;
  const std::vector<double> shares = WeakShares(unlocked_, stats, previous_);
  // The shares are in unlocked_'s order, so the drawn index picks from unlocked_.
  previous_ = unlocked_[random_.Weighted(shares)];
  return previous_;
}

}  // namespace learning
