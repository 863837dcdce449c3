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
// Beyond a word gap a space's likelihood falls by e over this many dits.
constexpr double kPauseDits = 20;

// ln I0(x), without the overflow of I0 itself for large x.
double LogI0(double x) {
  if (x < 30) return std::log(std::cyl_bessel_i(0.0, x));
  return x - 0.5 * std::log(2 * std::numbers::pi * x) + 1 / (8 * x);
}

}  // namespace

SequenceDecider::SequenceDecider(double slotMs, double ditMs, double edgeMs, SlotLevels levels,
                                 Decoder& decoder)
    : slotMs_(slotMs),
      startDitMs_(ditMs),
      edgeMs_(edgeMs),
      levels_(levels),
      decoder_(decoder),
      carried_(static_cast<std::size_t>(kStartSpaceDits * ditMs / slotMs)),
      spread_(kFirstSpread) {}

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

// How likely a length is, as the log of its probability among all lengths
// in slots: each length Morse has (marks of 1 or 3 dits, spaces of 1, 3
// and 7) spread log-normally and weighed by how often it comes, and spaces
// beyond a word gap, pauses, fading slowly. Being a probability, every
// segment costs something, so a burst of noise in a long space must pay
// for the two spaces it would part the one into.
double SequenceDecider::LengthFit(std::size_t slots, bool mark) const {
  struct Mode {
    double dits;
    double share;
  };
  static constexpr std::array<Mode, 2> kMarks = {{{1, 0.55}, {3, 0.45}}};
  static constexpr std::array<Mode, 3> kSpaces = {{{1, 0.6}, {3, 0.3}, {7, 0.1}}};
  const double dit = DitSlots();
  const double keyed = static_cast<double>(slots) + (mark ? shortfall_ : -shortfall_);
  double dits = std::max(keyed, 0.5) / dit;
  double pause = 0;
  if (!mark && dits > 7) {
    pause = (dits - 7) / kPauseDits;
    dits = 7;
  }
  double density = 0;
  for (const Mode& mode : mark ? std::span<const Mode>(kMarks) : std::span<const Mode>(kSpaces)) {
    const double misfit = std::log(dits / mode.dits) / spread_;
    density += mode.share * std::exp(-misfit * misfit / 2) /
               (dits * dit * spread_ * std::sqrt(2 * std::numbers::pi));
  }
  return std::log(std::max(density, 1e-300)) - pause;
}

// The Viterbi over the undecided slots: best[t] is the best score of a
// division of slots [0, t) whose last segment, a mark or a space, ends at
// t. The buffer opens in a space (carried_ slots long already); the last
// segment may be cut off by the end of the buffer, so it is scored without
// its length's fit.
std::vector<SequenceDecider::Segment> SequenceDecider::BestPath() const {
  const std::size_t size = buffer_.size();
  std::vector<Complex> sums(size + 1, Complex(0, 0));
  for (std::size_t k = 0; k < size; ++k) sums[k + 1] = sums[k] + buffer_[k];
  const double dit = DitSlots();
  const auto shortest = std::max<std::size_t>(1, static_cast<std::size_t>(std::round(kShortestDits * dit)));
  const auto longestMark = static_cast<std::size_t>(std::ceil(kLongestMarkDits * dit));

  std::vector<double> space(size + 1, kNothing);
  std::vector<double> mark(size + 1, kNothing);
  std::vector<std::size_t> spaceFrom(size + 1, 0);
  std::vector<std::size_t> markFrom(size + 1, 0);
  Segment last{false, 0, size};
  double lastScore = 0;  // the whole buffer one space
  for (std::size_t t = 0; t <= size; ++t) {
    if (carried_ + t >= shortest) space[t] = LengthFit(carried_ + t, false);
    for (std::size_t from = 1; from + shortest <= t; ++from) {
      if (mark[from] == kNothing) continue;
      const double score = mark[from] + LengthFit(t - from, false);
      if (score > space[t]) {
        space[t] = score;
        spaceFrom[t] = from;
      }
      if (t == size && mark[from] > lastScore) {
        lastScore = mark[from];
        last = {false, from, size};
      }
    }
    for (std::size_t length = shortest; length <= std::min(t, longestMark); ++length) {
      const std::size_t from = t - length;
      if (space[from] == kNothing) continue;
      const double tone = space[from] + MarkScore(sums, from, t);
      if (tone + LengthFit(length, true) > mark[t]) {
        mark[t] = tone + LengthFit(length, true);
        markFrom[t] = from;
      }
      if (t == size && tone > lastScore) {
        lastScore = tone;
        last = {true, from, size};
      }
    }
  }

  std::vector<Segment> path{last};
  while (path.back().from > 0) {
    const std::size_t end = path.back().from;
    if (path.back().mark) {
      path.push_back({false, spaceFrom[end], end});
    } else {
      path.push_back({true, markFrom[end], end});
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
    if (seenMark_) LearnFist(static_cast<double>(carried_ + segment.from - done), false);
    LearnFist(static_cast<double>(segment.to - segment.from), true);
    LearnMark(segment.from, segment.to);
    seenMark_ = true;
    carried_ = 0;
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
