/*
 * Runs the callsign ladder and the best-score table. A Ladder draws all its calls from the seed up
 * front; the caller then repeats Call, optionally Replay, and Answer. Answer judges the copy,
 * moves the speed one step within the rule's limits, clears the replay flag and appends the
 * result, and the number of results indexes the next call. BestScores keeps at most kPlaces
 * entries in Ahead order.
 */
#include "learning/ladder.h"

#include <algorithm>

#include "learning/callsigns.h"

namespace learning {

namespace {

constexpr int kMostCalls = 1000;

LadderRule Sane(LadderRule rule) {
  rule.calls = std::clamp(rule.calls, 1, kMostCalls);
  rule.slowestCpm = std::clamp(rule.slowestCpm, 5, 500);
  // Slowest is clamped first, so fastest can never fall below it and start lands between them:
  // slowest 600 becomes 500 and forces fastest to 500.
  rule.fastestCpm = std::clamp(rule.fastestCpm, rule.slowestCpm, 500);
  rule.stepCpm = std::clamp(rule.stepCpm, 1, 100);
  rule.startCpm = std::clamp(rule.startCpm, rule.slowestCpm, rule.fastestCpm);
  return rule;
}

std::string Cleaned(std::string_view copy) {
  const std::size_t first = copy.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = copy.find_last_not_of(" \t\r\n");
  // Only the ends are trimmed, so "G3 ABC" does not match G3ABC.
  std::string out(copy.substr(first, last - first + 1));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Higher score first; of equal scores, the earlier.
bool Ahead(const BestScore& a, const BestScore& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.when < b.when;
}

}  // namespace

int CallPoints(int cpm, std::string_view call, bool replayed) {
  // Integer division truncates: G3ABC at 100 cpm scores 50, replayed 25; a three-character call at
  // 25 cpm scores 7.
  const int points = cpm * static_cast<int>(call.size()) / 10;
  return replayed ? points / 2 : points;
}

Ladder::Ladder(LadderRule rule, std::uint64_t seed) : rule_(Sane(rule)), cpm_(rule_.startCpm) {
  SeededRandom random(seed);
  calls_.reserve(static_cast<std::size_t>(rule_.calls));
  for (int i = 0; i < rule_.calls; ++i) calls_.push_back(NextCallsign(random));
}

std::string_view Ladder::Call() const {
  // The number of results so far is the index of the call being sent.
  return Finished() ? std::string_view() : std::string_view(calls_[results_.size()]);
}

bool Ladder::Replay() {
  // The flag is cleared only by Answer, so a second Replay on the same call is refused.
  if (Finished() || replayed_) return false;
  replayed_ = true;
  return true;
}

std::optional<CallResult> Ladder::Answer(std::string_view copy) {
  if (Finished()) return std::nullopt;
  CallResult result;
  result.call = calls_[results_.size()];
  result.answer = Cleaned(copy);
  result.cpm = cpm_;
  result.replayed = replayed_;
  result.right = result.answer == result.call;
  result.points = result.right ? CallPoints(cpm_, result.call, replayed_) : 0;
  // The speed moves whether or not the call was replayed; at the limits it stays put, so a right
  // answer at 300 cpm keeps 300.
  cpm_ =
      std::clamp(cpm_ + (result.right ? rule_.stepCpm : -rule_.stepCpm), rule_.slowestCpm, rule_.fastestCpm);
  replayed_ = false;
  results_.push_back(result);
  return result;
}

int Ladder::Score() const {
  int score = 0;
  for (const CallResult& r : results_) score += r.points;
  return score;
}

int Ladder::TopCpm() const {
  int top = 0;
  for (const CallResult& r : results_) {
    if (r.right) top = std::max(top, r.cpm);
  }
  return top;
}

BestScores::BestScores(std::vector<BestScore> stored) : entries_(std::move(stored)) {
  // Stable, so stored entries equal in score and time keep their stored order.
  std::stable_sort(entries_.begin(), entries_.end(), Ahead);
  if (entries_.size() > kPlaces) entries_.resize(kPlaces);
}

std::optional<int> BestScores::Offer(const BestScore& entry) {
  // After every entry not behind it: ties go below the ones already there.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, Ahead);
  const auto place = at - entries_.begin();
  // A place of kPlaces means behind all ten; otherwise a full table takes the new entry and drops
  // its last.
  if (static_cast<std::size_t>(place) >= kPlaces) return std::nullopt;
  entries_.insert(at, entry);
  if (entries_.size() > kPlaces) entries_.pop_back();
  return static_cast<int>(place) + 1;
}

}  // namespace learning
