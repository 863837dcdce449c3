#pragma once
// The callsign ladder, after the contest trainers' run of 50 calls: the
// speed rises by a step on every call copied right and falls by one on every
// call missed, so each student settles where they start to miss, and the
// score rewards both speed and long calls.
//
// Speeds are in characters per minute by PARIS (5 per word a minute, so 100
// cpm is 20 wpm); a step of 10 cpm (2 wpm) climbs fast enough to find a
// student's edge within 50 calls. The speed stays within 25 and 300 cpm.
//
// A call copied right scores cpm x characters / 10, the stroke counting as a
// character (G3ABC at 100 cpm: 50). One replay per call is allowed; a call
// copied right after it scores half (rounded down), and the speed still
// rises. A missed call scores nothing.
//
// Best scores keep the ten highest; a score equal to one already there goes
// below it, so the earlier keeps its place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "learning/random_source.h"

namespace learning {

struct LadderRule {
  int calls = 50;
  int startCpm = 100;
  int stepCpm = 10;
  int slowestCpm = 25;
  int fastestCpm = 300;
};

struct CallResult {
  std::string call;
  std::string answer;  // as copied, trimmed and upper-cased
  int cpm = 0;         // the speed it was sent at
  bool replayed = false;
  bool right = false;
  int points = 0;
};

// What a call copied right at `cpm` scores.
int CallPoints(int cpm, std::string_view call, bool replayed);

class Ladder {
 public:
  // The calls come from the seed; the rule's numbers are brought into range
  // (at least one call, steps of at least 1 cpm, the start within the limits).
  Ladder(LadderRule rule, std::uint64_t seed);

  bool Finished() const { return results_.size() >= calls_.size(); }
  // The call to send now; empty when finished.
  std::string_view Call() const;
  int Cpm() const { return cpm_; }
  double Wpm() const { return cpm_ / 5.0; }
  int CallNumber() const { return static_cast<int>(results_.size()) + 1; }
  int Calls() const { return static_cast<int>(calls_.size()); }
  // Whether the call may be heard again; true and counted the first time.
  bool Replay();
  bool Replayed() const { return replayed_; }
  // Judges the copy of the current call and moves on; nothing after the end.
  std::optional<CallResult> Answer(std::string_view copy);

  int Score() const;
  std::span<const CallResult> Results() const { return results_; }
  // The fastest speed of a call copied right; 0 when none was.
  int TopCpm() const;

 private:
  LadderRule rule_;
  std::vector<std::string> calls_;
  std::vector<CallResult> results_;
  int cpm_;
  bool replayed_ = false;
};

struct BestScore {
  int score = 0;
  int topCpm = 0;
  std::int64_t when = 0;  // the store's time stamp, to keep ties in order
  bool operator==(const BestScore&) const = default;
};

class BestScores {
 public:
  static constexpr std::size_t kPlaces = 10;

  BestScores() = default;
  // Entries as stored, in any order: sorted, and any beyond the tenth left out.
  explicit BestScores(std::vector<BestScore> stored);

  // The place (1 to 10) the score takes, or none when it does not enter.
  std::optional<int> Offer(const BestScore& entry);
  std::span<const BestScore> Entries() const { return entries_; }

 private:
  std::vector<BestScore> entries_;
};

}  // namespace learning
