#include "decoding/sequence_decider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

namespace decoding {

namespace {

using Complex = std::complex<double>;

constexpr double kNothing = -std::numeric_limits<double>::infinity();
// Marks and spaces shorter than this are noise: no fist keys them.
constexpr double kShortestDits = 0.4;
// A dah weighted heavily is still well under this.
constexpr double kLongestMarkDits = 6;
// How far a length may stray from the nearest one Morse has, as the
// standard deviation of its logarithm: at first as for a 15 % hand, then
// as the lengths decided show the fist to be, within these bounds. A
// machine's fist held to the narrowest makes a burst of noise or a lost
// element cost most; a hand's or a drifting speed's is never ruled out.
constexpr double kFirstSpread = 0.2;
constexpr double kNarrowestSpread = 0.12;
constexpr double kWidestSpread = 0.4;
// A tone's phase is trusted over this long at most: the pitch is found to a
// fraction of a hertz, and a real transmitter drifts.
constexpr double kCoherentMs = 150;
// Decisions are made every so often rather than every slot: the Viterbi is
// run over the whole undecided stretch each time.
constexpr double kDecideEveryDits = 4;
// The sound before the first mark counts as a long space.
constexpr double kStartSpaceDits = 20;
constexpr double kLevelPull = 0.1;
constexpr double kFistPull = 0.05;
// How often a space is an element gap, a character gap, a word gap.
constexpr double kElementGapShare = 0.6;
constexpr double kCharacterGapShare = 0.3;
constexpr double kWordGapShare = 0.1;
constexpr double kWordGapDits = 7;
// An element gap this long is a character gap, whatever the fist.
constexpr double kLongestElementGapDits = 3;
// What a character no symbol has costs, in log-likelihood: it must stand
// out from the noise by that much more than a whole one would.
constexpr double kUnknownCost = -10;
// Beyond a word gap a space's likelihood falls by e over this many dits.
constexpr double kPauseDits = 20;

// ln I0(x), without the overflow of I0 itself for large x.
double LogI0(double x) {
  if (x < 30) return std::log(std::cyl_bessel_i(0.0, x));
  return x - 0.5 * std::log(2 * std::numbers::pi * x) + 1 / (8 * x);
}

}  // namespace

SequenceDecider::SequenceDecider(const core::Tables& tables, double slotMs, double ditMs, double edgeMs,
                                 SlotLevels levels, Decoder& decoder)
    : slotMs_(slotMs),
      startDitMs_(ditMs),
      edgeMs_(edgeMs),
      levels_(levels),
      decoder_(decoder),
      carried_(static_cast<std::size_t>(kStartSpaceDits * ditMs / slotMs)),
      spread_(kFirstSpread) {
  BuildTree(tables);
}

void SequenceDecider::BuildTree(const core::Tables& tables) {
  tree_.assign(1, Node{});
  for (int row = 1; row <= core::kCodeRows; ++row) {
    int node = 0;
    for (const char element : tables.codeTable[row].pattern) {
      const int side = element == 'a' ? 1 : 0;
      if (tree_[static_cast<std::size_t>(node)].next[side] < 0) {
        tree_[static_cast<std::size_t>(node)].next[side] = static_cast<int>(tree_.size());
        tree_.push_back({{-1, -1}, node, false});
      }
      node = tree_[static_cast<std::size_t>(node)].next[side];
    }
    if (node != 0) tree_[static_cast<std::size_t>(node)].symbol = true;
  }
}

void SequenceDecider::Feed(Complex slot) {
  buffer_.push_back(slot);
  const double dit = DitSlots();
  if (static_cast<double>(buffer_.size()) < (kLagDits + kDecideEveryDits) * dit) return;
  const auto lag = static_cast<std::size_t>(kLagDits * dit);
  Commit(BestPath(), buffer_.size() - lag);
}

void SequenceDecider::Finish() {
  if (!buffer_.empty()) Commit(BestPath(), buffer_.size());
  buffer_.clear();
}

double SequenceDecider::SettledMs() const {
  return static_cast<double>(decided_) * slotMs_ - (shortfall_ * slotMs_ + edgeMs_) / 2;
}

double SequenceDecider::DitSlots() const { return decoder_.DitMs().value_or(startDitMs_) / slotMs_; }

std::size_t SequenceDecider::PieceSlots() const {
  return std::max<std::size_t>(1, static_cast<std::size_t>(kCoherentMs / slotMs_));
}

Complex SequenceDecider::SumOf(std::size_t from, std::size_t to) const {
  Complex sum(0, 0);
  for (std::size_t k = from; k < to; ++k) sum += buffer_[k];
  return sum;
}

// The log-likelihood ratio of a tone over slots [from, to) against noise
// alone, from the sums in pieces no longer than the phase is trusted.
double SequenceDecider::MarkScore(const std::vector<Complex>& sums, std::size_t from, std::size_t to) const {
  const std::size_t piece = PieceSlots();
  const double a = levels_.amplitude;
  const double n = levels_.noise;
  double score = 0;
  for (std::size_t start = from; start < to; start += piece) {
    const std::size_t end = std::min(to, start + piece);
    const double magnitude = std::abs(sums[end] - sums[start]);
    score += LogI0(2 * a * magnitude / n) - static_cast<double>(end - start) * a * a / n;
  }
  return score;
}

// The log density of a length, in slots as keyed, about `dits` dits:
// log-normal, as wide as the fist's lengths stray.
double SequenceDecider::LogFit(double slots, double dits) const {
  const double length = std::max(slots, 0.5);
  const double misfit = std::log(length / (dits * DitSlots())) / spread_;
  return -misfit * misfit / 2 - std::log(length * spread_ * std::sqrt(2 * std::numbers::pi));
}

double SequenceDecider::MarkFit(std::size_t slots, bool dah) const {
  return LogFit(static_cast<double>(slots) + shortfall_, dah ? 3 : 1);
}

double SequenceDecider::ElementGapFit(std::size_t slots) const {
  return std::log(kElementGapShare) + LogFit(static_cast<double>(slots) - shortfall_, 1);
}

// A character gap of 3 dits or a word gap of 7; beyond that a pause, whose
// likelihood fades slowly with its length.
double SequenceDecider::CharacterGapFit(std::size_t slots) const {
  const double keyed = static_cast<double>(slots) - shortfall_;
  const double wordGap = kWordGapDits * DitSlots();
  const double pause = std::max(0.0, keyed - wordGap) / (kPauseDits * DitSlots());
  const double length = std::min(keyed, wordGap);
  return std::log(kCharacterGapShare * std::exp(LogFit(length, 3)) +
                  kWordGapShare * std::exp(LogFit(length, kWordGapDits)) + 1e-300) -
         pause;
}

// The best scores of the ways the undecided slots may be divided, each a
// path of marks and spaces through the code's tree: for every slot t and
// node, the best path whose last segment is a mark ending at t there, or
// an element gap ending at t after that node; and the best whose last
// segment is a gap between characters ending at t. The buffer opens in a
// space after node_ that has lasted carried_ slots already.
struct SequenceDecider::Lattice {
  Lattice(std::size_t size, std::size_t nodeCount)
      : nodes(nodeCount),
        mark((size + 1) * nodeCount, kNothing),
        gap((size + 1) * nodeCount, kNothing),
        between(size + 1, kNothing),
        bestEnding(size + 1, kNothing),
        markFrom((size + 1) * nodeCount, 0),
        gapFrom((size + 1) * nodeCount, 0),
        betweenFrom(size + 1, 0),
        betweenAfter(size + 1, 0),
        bestEndingNode(size + 1, 0) {}
  std::size_t At(std::size_t t, int node) const { return t * nodes + static_cast<std::size_t>(node); }

  std::size_t nodes;
  std::vector<Complex> sums;  // of the slots before each
  std::vector<double> mark;
  std::vector<double> gap;
  std::vector<double> between;
  // The best mark ending at t to end a character on: a whole one, or, at a
  // cost, one no symbol has, so a fist's slip cannot block the way.
  std::vector<double> bestEnding;
  std::vector<std::size_t> markFrom;
  std::vector<std::size_t> gapFrom;
  std::vector<std::size_t> betweenFrom;
  std::vector<int> betweenAfter;
  std::vector<int> bestEndingNode;
  std::size_t shortest = 1;
  std::size_t longestMark = 1;
  std::size_t longestGap = 1;
};

std::vector<SequenceDecider::Segment> SequenceDecider::BestPath() const {
  const std::size_t size = buffer_.size();
  Lattice lattice(size, tree_.size());
  lattice.sums.assign(size + 1, Complex(0, 0));
  for (std::size_t k = 0; k < size; ++k) lattice.sums[k + 1] = lattice.sums[k] + buffer_[k];
  const double dit = DitSlots();
  lattice.shortest = std::max<std::size_t>(1, static_cast<std::size_t>(std::round(kShortestDits * dit)));
  lattice.longestMark = static_cast<std::size_t>(std::ceil(kLongestMarkDits * dit));
  lattice.longestGap = static_cast<std::size_t>(std::ceil(kLongestElementGapDits * dit));
  for (std::size_t t = 0; t <= size; ++t) {
    StartLattice(lattice, t);
    AddSpaces(lattice, t);
    AddMarks(lattice, t);
  }
  return TraceBack(lattice);
}

// The space the buffer opens in, lasting to t.
void SequenceDecider::StartLattice(Lattice& lattice, std::size_t t) const {
  const std::size_t length = carried_ + t;
  if (length < lattice.shortest) return;
  if (node_ != 0 && length <= lattice.longestGap) lattice.gap[lattice.At(t, node_)] = ElementGapFit(length);
  if (node_ == 0 || tree_[static_cast<std::size_t>(node_)].symbol) {
    lattice.between[t] = CharacterGapFit(length);
  } else {
    lattice.between[t] = CharacterGapFit(length) + kUnknownCost;
  }
}

// Spaces ending at t, after the marks ending before.
void SequenceDecider::AddSpaces(Lattice& lattice, std::size_t t) const {
  for (std::size_t from = 1; from + lattice.shortest <= t; ++from) {
    const std::size_t length = t - from;
    if (length <= lattice.longestGap) {
      const double fit = ElementGapFit(length);
      for (std::size_t n = 1; n < lattice.nodes; ++n) {
        const double score = lattice.mark[lattice.At(from, static_cast<int>(n))] + fit;
        if (score > lattice.gap[lattice.At(t, static_cast<int>(n))]) {
          lattice.gap[lattice.At(t, static_cast<int>(n))] = score;
          lattice.gapFrom[lattice.At(t, static_cast<int>(n))] = from;
        }
      }
    }
    const double score = lattice.bestEnding[from] + CharacterGapFit(length);
    if (score > lattice.between[t]) {
      lattice.between[t] = score;
      lattice.betweenFrom[t] = from;
      lattice.betweenAfter[t] = lattice.bestEndingNode[from];
    }
  }
}

// Marks ending at t, each a dit or a dah after a space, taking its path one
// step down the tree.
void SequenceDecider::AddMarks(Lattice& lattice, std::size_t t) const {
  for (std::size_t length = lattice.shortest; length <= std::min(t, lattice.longestMark); ++length) {
    const std::size_t from = t - length;
    const double tone = MarkScore(lattice.sums, from, t);
    for (const bool dah : {false, true}) {
      const double score = tone + MarkFit(length, dah);
      const auto step = [&](double before, int node) {
        const int next = tree_[static_cast<std::size_t>(node)].next[dah ? 1 : 0];
        if (next < 0 || before + score <= lattice.mark[lattice.At(t, next)]) return;
        lattice.mark[lattice.At(t, next)] = before + score;
        lattice.markFrom[lattice.At(t, next)] = from;
      };
      step(lattice.between[from], 0);
      for (std::size_t n = 1; n < lattice.nodes; ++n)
        step(lattice.gap[lattice.At(from, static_cast<int>(n))], static_cast<int>(n));
    }
  }
  for (std::size_t n = 1; n < lattice.nodes; ++n) {
    const double score =
        lattice.mark[lattice.At(t, static_cast<int>(n))] + (tree_[n].symbol ? 0 : kUnknownCost);
    if (score > lattice.bestEnding[t]) {
      lattice.bestEnding[t] = score;
      lattice.bestEndingNode[t] = static_cast<int>(n);
    }
  }
}

// The best path back from the end of the buffer. Its last segment may be
// cut off by the end, so it is taken without its length's fit: a mark
// anywhere in the tree, or a space after any mark.
std::vector<SequenceDecider::Segment> SequenceDecider::TraceBack(const Lattice& lattice) const {
  const std::size_t size = buffer_.size();
  Segment last{false, 0, size, 0};
  double best = 0;  // the whole buffer one space
  for (std::size_t from = 1; from < size; ++from) {
    for (std::size_t n = 1; n < lattice.nodes; ++n) {
      if (lattice.mark[lattice.At(from, static_cast<int>(n))] > best) {
        best = lattice.mark[lattice.At(from, static_cast<int>(n))];
        last = {false, from, size, static_cast<int>(n)};
      }
    }
  }
  for (std::size_t length = lattice.shortest; length <= std::min(size, lattice.longestMark); ++length) {
    const std::size_t from = size - length;
    const double tone = MarkScore(lattice.sums, from, size);
    for (std::size_t n = 1; n < lattice.nodes; ++n) {
      const int parent = tree_[n].parent;
      const double before = parent == 0 ? lattice.between[from] : lattice.gap[lattice.At(from, parent)];
      if (before + tone > best) {
        best = before + tone;
        last = {true, from, size, static_cast<int>(n)};
      }
    }
  }
  std::vector<Segment> path{last};
  // Each segment's predecessor: a mark follows the space after its parent
  // (a gap between characters when that is node 0); a space follows the
  // mark at its node. A space from slot 0 is the opening one.
  while (path.back().from > 0) {
    const Segment& after = path.back();
    const std::size_t end = after.from;
    if (after.mark) {
      const int parent = tree_[static_cast<std::size_t>(after.node)].parent;
      if (parent == 0) {
        path.push_back({false, lattice.betweenFrom[end], end, lattice.betweenAfter[end]});
      } else {
        path.push_back({false, lattice.gapFrom[lattice.At(end, parent)], end, parent});
      }
    } else {
      const int node = after.node;
      path.push_back({true, lattice.markFrom[lattice.At(end, node)], end, node});
    }
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// The marks that end before the cutoff go to the decoder, each after the
// space before it; the space that follows the last of them is decided up
// to the cutoff too, and kept as carried_.
void SequenceDecider::Commit(const std::vector<Segment>& path, std::size_t cutoff) {
  std::size_t done = 0;
  for (const Segment& segment : path) {
    if (!segment.mark) continue;
    if (segment.to > cutoff) break;
    const double spaceMs = static_cast<double>(carried_ + segment.from - done) * slotMs_;
    const double offMs = shortfall_ * slotMs_ + edgeMs_;
    if (seenMark_) decoder_.Space(Milliseconds(std::max(spaceMs - offMs, spaceMs / 2)));
    const double markMs = static_cast<double>(segment.to - segment.from) * slotMs_;
    decoder_.Mark(Milliseconds(markMs + offMs));
    if (onMark_) {
      const double startMs = static_cast<double>(decided_ + segment.from) * slotMs_ - offMs / 2;
      onMark_(startMs, startMs + markMs + offMs);
    }
    if (seenMark_) LearnFist(static_cast<double>(carried_ + segment.from - done), false);
    LearnFist(static_cast<double>(segment.to - segment.from), true);
    LearnMark(segment.from, segment.to);
    seenMark_ = true;
    carried_ = 0;
    node_ = segment.node;
    done = segment.to;
  }
  // What lies between the last mark taken and the cutoff is space unless a
  // mark starts there.
  std::size_t spaceTo = cutoff;
  for (const Segment& segment : path) {
    if (segment.mark && segment.from >= done) spaceTo = std::min(spaceTo, segment.from);
  }
  if (spaceTo > done) {
    carried_ += spaceTo - done;
    done = spaceTo;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(done));
  decided_ += done;
  if (seenMark_ && carried_ > 0) decoder_.Idle(Milliseconds(static_cast<double>(carried_) * slotMs_));
}

// What the lengths decided say of the fist, each measured against the
// nearest length of 1 or 3 dits: how much shorter than keyed a mark is
// decided and a space longer (the slots a tone's edges fill only in part
// hold too little of it to be taken), and how far the lengths stray.
void SequenceDecider::LearnFist(double slots, bool mark) {
  const double dit = DitSlots();
  const double keyed = mark ? slots + shortfall_ : slots - shortfall_;
  if (keyed <= 0 || keyed > 4 * dit) return;
  const double unit = keyed < 2 * dit ? dit : 3 * dit;
  const double said = mark ? unit - slots : slots - unit;
  shortfall_ = std::clamp(shortfall_ + kFistPull * (said - shortfall_), 0.0, dit / 2);
  const double misfit = std::log(keyed / unit);
  const double variance = spread_ * spread_ + kFistPull * (misfit * misfit - spread_ * spread_);
  spread_ = std::clamp(std::sqrt(variance), kNarrowestSpread, kWidestSpread);
}

// The tone's level followed from each mark: in pieces of n slots, as the
// marks are scored, each sum's power holds the tone's n^2 a^2 and the
// noise's n N.
void SequenceDecider::LearnMark(std::size_t from, std::size_t to) {
  const std::size_t piece = PieceSlots();
  double power = 0;
  double squares = 0;
  for (std::size_t start = from; start < to; start += piece) {
    const std::size_t end = std::min(to, start + piece);
    const auto length = static_cast<double>(end - start);
    power += std::norm(SumOf(start, end)) - length * levels_.noise;
    squares += length * length;
  }
  const double amplitude = std::sqrt(std::max(power, 0.0) / squares);
  levels_.amplitude += kLevelPull * (amplitude - levels_.amplitude);
}

}  // namespace decoding
