#pragma once
// What the adaptive choices read about a student: per symbol, how often it
// was sent and right at the first try and how quickly it is answered, and
// which wrong first answers were given for which symbol. Plain structures,
// so the store fills them from its records and the tests from a scripted
// learner through StatsAccumulator, the same way.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace learning {

struct SymbolStats {
  char symbol = 0;           // a symbol character, '+' for [AR]
  std::int64_t sent = 0;     // positions recorded
  std::int64_t correct = 0;  // right at the first try
  // A recent response time: the median of the latest answers given one
  // symbol at a time; none where there were none.
  std::optional<double> responseMs;
};

// A symbol sent and the wrong first answer given for it.
struct Confusion {
  char sent = 0;
  char heard = 0;
  std::int64_t count = 0;
  std::int64_t lastTime = 0;  // when it was last given; any clock that only runs forward
};

struct LearnerStats {
  std::vector<SymbolStats> symbols;
  std::vector<Confusion> confusions;

  const SymbolStats* Find(char symbol) const;
};

// The wrong first answer given most often for `sent`, ties to the one given
// last (then to the lower character, so the answer never depends on the
// order the records came in).
std::optional<char> MostConfusedWith(const LearnerStats& stats, char sent);

// Statistics kept in memory as answers come in.
class StatsAccumulator {
 public:
  // How many of a symbol's latest response times its figure is the median of.
  static constexpr std::size_t kRecentResponses = 16;

  // One position judged: what was sent, the first answer (none when nothing
  // was answered; a wrong answer counts as a confusion with it), the response
  // time when the symbol was answered on its own, and when.
  void Record(char sent, std::optional<char> firstAnswer, std::optional<double> responseMs,
              std::int64_t when);
  LearnerStats Snapshot() const;

 private:
  struct Entry {
    std::int64_t sent = 0;
    std::int64_t correct = 0;
    std::vector<double> recent;  // the latest response times, oldest first
  };
  std::map<char, Entry> entries_;
  std::map<std::pair<char, char>, Confusion> confusions_;
};

}  // namespace learning
