#include "learning/copy_alignment.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace learning {

namespace {

// A cost counts edits in its high part and, below them, the substitutions
// among those edits, so of equally short alignments the one that claims the
// fewest confusions wins.
using Cost = std::int64_t;
constexpr Cost kEdit = Cost{1} << 24;
constexpr Cost kForbidden = std::numeric_limits<Cost>::max() / 4;

// Spaces, tabs and line ends between groups as one space, none at the ends;
// letters upper-cased.
std::string Normalised(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

// Where one cell's best came from, for reading the alignment back.
enum Step : unsigned char { kDiagonal, kSwap, kUp, kLeft };

// The table over a band around the straight line from (0, 0) to (n, m):
// costs three rows at a time, the step taken into every cell kept whole.
class Table {
 public:
  Table(std::string_view sent, std::string_view copied)
      : a_(sent),
        b_(copied),
        n_(static_cast<std::ptrdiff_t>(sent.size())),
        m_(static_cast<std::ptrdiff_t>(copied.size())),
        half_(std::min(kAlignmentBand + (n_ > m_ ? n_ - m_ : m_ - n_), kLongestDrift)) {
    Fill();
  }

  Alignment Trace() const;

 private:
  struct Row {
    std::ptrdiff_t low = 0;
    std::vector<Cost> cost;  // from column `low`
    Cost At(std::ptrdiff_t j) const {
      const std::ptrdiff_t k = j - low;
      return k >= 0 && k < static_cast<std::ptrdiff_t>(cost.size()) ? cost[static_cast<std::size_t>(k)]
                                                                    : kForbidden;
    }
  };

  std::ptrdiff_t Low(std::ptrdiff_t i) const {
    const std::ptrdiff_t centre = n_ == 0 ? 0 : (i * m_ + n_ / 2) / n_;
    return std::max<std::ptrdiff_t>(0, centre - half_);
  }
  std::ptrdiff_t High(std::ptrdiff_t i) const {
    const std::ptrdiff_t centre = n_ == 0 ? m_ : (i * m_ + n_ / 2) / n_;
    return std::min(m_, centre + half_);
  }
  char A(std::ptrdiff_t i) const { return a_[static_cast<std::size_t>(i - 1)]; }
  char B(std::ptrdiff_t j) const { return b_[static_cast<std::size_t>(j - 1)]; }
  // Sent symbol i in the place of copied symbol j.
  Cost Substitution(std::ptrdiff_t i, std::ptrdiff_t j) const {
    if (A(i) == B(j)) return 0;
    return A(i) == ' ' || B(j) == ' ' ? kForbidden : kEdit + 1;
  }
  bool Swappable(std::ptrdiff_t i, std::ptrdiff_t j) const {
    return i >= 2 && j >= 2 && A(i) != A(i - 1) && A(i) == B(j - 1) && A(i - 1) == B(j) && A(i) != ' ' &&
           A(i - 1) != ' ';
  }
  Step StepAt(std::ptrdiff_t i, std::ptrdiff_t j) const {
    return static_cast<Step>(
        steps_[static_cast<std::size_t>(rowStart_[static_cast<std::size_t>(i)] + j - Low(i))]);
  }
  void Fill();

  std::string_view a_;
  std::string_view b_;
  std::ptrdiff_t n_;
  std::ptrdiff_t m_;
  std::ptrdiff_t half_;
  std::vector<std::ptrdiff_t> rowStart_;
  std::vector<unsigned char> steps_;
};

void Table::Fill() {
  Row before;  // row i - 2
  Row above;   // row i - 1
  for (std::ptrdiff_t i = 0; i <= n_; ++i) {
    Row row{Low(i), std::vector<Cost>(static_cast<std::size_t>(High(i) - Low(i) + 1), kForbidden)};
    rowStart_.push_back(static_cast<std::ptrdiff_t>(steps_.size()));
    for (std::ptrdiff_t j = row.low; j <= High(i); ++j) {
      // In the order ties are settled: the first of equal costs stays.
      Cost best = i == 0 && j == 0 ? 0 : kForbidden;
      Step step = kLeft;
      const auto consider = [&](Cost cost, Step how) {
        if (cost < best) {
          best = cost;
          step = how;
        }
      };
      if (i > 0 && j > 0) consider(above.At(j - 1) + Substitution(i, j), kDiagonal);
      if (Swappable(i, j)) consider(before.At(j - 2) + kEdit, kSwap);
      if (i > 0) consider(above.At(j) + kEdit, kUp);
      if (j > 0) consider(row.At(j - 1) + kEdit, kLeft);
      row.cost[static_cast<std::size_t>(j - row.low)] = std::min(best, kForbidden);
      steps_.push_back(step);
    }
    before = std::move(above);
    above = std::move(row);
  }
}

Alignment Table::Trace() const {
  Alignment out;
  std::string extra;
  std::ptrdiff_t i = n_;
  std::ptrdiff_t j = m_;
  while (i > 0 || j > 0) {
    switch (StepAt(i, j)) {
      case kDiagonal:
        if (A(i) != ' ')
          out.symbols.push_back({A(i), B(j), A(i) == B(j) ? Mark::kRight : Mark::kSubstituted});
        --i;
        --j;
        break;
      case kSwap:
        out.symbols.push_back({A(i), B(j), Mark::kSwapped});
        out.symbols.push_back({A(i - 1), B(j - 1), Mark::kSwapped});
        i -= 2;
        j -= 2;
        break;
      case kUp:
        if (A(i) != ' ') out.symbols.push_back({A(i), std::nullopt, Mark::kMissed});
        --i;
        break;
      case kLeft:
        if (B(j) != ' ') extra += B(j);
        --j;
        break;
    }
  }
  std::reverse(out.symbols.begin(), out.symbols.end());
  out.extra.assign(extra.rbegin(), extra.rend());
  return out;
}

}  // namespace

int Alignment::RightCount() const {
  return static_cast<int>(
      std::count_if(symbols.begin(), symbols.end(), [](const AlignedSymbol& s) { return s.Right(); }));
}

std::vector<morse::CharacterOutcome> OutcomesOf(const Alignment& alignment) {
  std::vector<morse::CharacterOutcome> outcomes;
  outcomes.reserve(alignment.symbols.size());
  for (const AlignedSymbol& s : alignment.symbols) {
    morse::CharacterOutcome outcome;
    outcome.symbol = s.sent;
    if (s.copied && (s.Right() || s.Confused())) outcome.typed = std::string(1, *s.copied);
    outcome.firstTry = s.Right();
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

Alignment AlignCopy(std::string_view sent, std::string_view copied) {
  const std::string a = Normalised(sent);
  std::string b = Normalised(copied);
  std::string beyond;
  const std::size_t room = a.size() + kMostExtra;
  if (b.size() > room) {
    for (const char c : std::string_view(b).substr(room)) {
      if (c != ' ') beyond += c;
    }
    b.resize(room);
    while (!b.empty() && b.back() == ' ') b.pop_back();
  }
  Alignment alignment = Table(a, b).Trace();
  alignment.extra += beyond;
  return alignment;
}

}  // namespace learning
