#include "decoding/timing_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace decoding {

namespace {

// A little beyond 60 and 5 wpm, so a fist at the ends of the range is
// followed without being pinned to them.
constexpr double kShortestDitMs = kDitMsAtOneWpm / (kFastestWpm * 1.25);
constexpr double kLongestDitMs = kDitMsAtOneWpm / (kSlowestWpm * 0.8);
// How far one element pulls the dit towards what it says, and how far one
// observation moves a ratio of the fist.
constexpr double kDitPull = 0.25;
constexpr double kRatioPull = 0.1;
// No single element says the dit is more than this factor off: a mark
// misjudged at a change of speed must not throw the estimate the wrong way.
constexpr double kMostSaid = 2;
// Marks of one character this far apart in length are dits and dahs
// whatever the tracked dit says.
constexpr double kClearSplit = 2.0;
// Idle this long without a start: the few marks keyed are all there is.
constexpr double kIdleStartMs = 1500;

// How badly `ms` fits `units` dits of `dit`, in squared log ratio, capped so
// that one odd element cannot outweigh the rest.
double Misfit(double ms, double dit, std::initializer_list<double> units) {
  double best = std::numeric_limits<double>::max();
  for (const double u : units) best = std::min(best, std::pow(std::log(ms / (u * dit)), 2));
  return std::min(best, 0.3);
}

}  // namespace

double WpmOf(double ditMs) { return ditMs > 0 ? kDitMsAtOneWpm / ditMs : 0; }

Decoder::Decoder(const core::Tables& tables) {
  for (int row = core::kCodeRows; row >= 1; --row) {
    const core::CodeRow& code = tables.codeTable[row];
    // The first row of a pattern wins, as FindPattern finds it.
    if (!code.pattern.empty()) symbols_[std::string(code.pattern)] = code.symbol;
  }
}

std::optional<double> Decoder::DitMs() const {
  if (!started_) return std::nullopt;
  return dit_;
}

void Decoder::Mark(Milliseconds length) {
  if (length.count() > 0) Take(true, length.count());
}

void Decoder::Space(Milliseconds length) {
  if (length.count() > 0) Take(false, length.count());
}

void Decoder::Take(bool mark, double ms) {
  if (finished_) return;
  if (mark) ++markCount_;
  if (!started_) {
    held_.push_back({mark, ms});
    if (markCount_ >= kMarksToStart) Start();
    return;
  }
  if (mark) {
    TakeMark(ms);
  } else {
    TakeSpace(ms);
  }
}

// The dit that best explains the held marks as dits and dahs and the spaces
// as gaps of 1, 3 and 7, searched over the whole range in steps of 1.5 %.
void Decoder::Start() {
  if (held_.empty()) return;
  double best = kDitMsAtOneWpm / 20;
  double bestMisfit = std::numeric_limits<double>::max();
  for (double dit = kShortestDitMs; dit <= kLongestDitMs; dit *= 1.015) {
    // Marks alike and no gaps to tell ("E", or "I" that could be "TT" three
    // times faster) fit several dits equally; the one nearest 20 wpm wins.
    double misfit = 0.01 * std::pow(std::log(dit / (kDitMsAtOneWpm / 20)), 2);
    for (const Held& h : held_) misfit += h.mark ? Misfit(h.ms, dit, {1, 3}) : Misfit(h.ms, dit, {1, 3, 7});
    if (misfit < bestMisfit - 1e-9) {
      bestMisfit = misfit;
      best = dit;
    }
  }
  dit_ = best;
  started_ = true;
  const std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const Held& h : held) {
    if (h.mark) {
      TakeMark(h.ms);
    } else {
      TakeSpace(h.ms);
    }
  }
}

void Decoder::Pull(double observedDit, double weight) {
  const double said = std::clamp(observedDit, dit_ / kMostSaid, dit_ * kMostSaid);
  dit_ = std::clamp(dit_ + kDitPull * weight * (said - dit_), kShortestDitMs, kLongestDitMs);
}

void Decoder::Follow(double& ratio, double observed, double low, double high) {
  ratio += kRatioPull * (std::clamp(observed, low, high) - ratio);
}

void Decoder::TakeMark(double ms) {
  idleCharacter_ = false;
  idleWord_ = false;
  marks_.push_back(ms);
  const bool dah = ms / dit_ >= DahThreshold();
  Pull(dah ? ms / ratios_.dah : ms, 1);
}

void Decoder::TakeSpace(double ms) {
  if (marks_.empty()) {
    // After Idle ended the character, or before any mark at all.
    if (idleCharacter_) EndGap(ms, idleWord_);
    idleCharacter_ = false;
    idleWord_ = false;
    return;
  }
  if (ms / dit_ < CharacterThreshold()) {
    gaps_.push_back(ms);
    Pull(ms / ratios_.elementGap, 1);
    Follow(ratios_.elementGap, ms / dit_, 0.4, 2);
    return;
  }
  EndCharacter();
  EndGap(ms, false);
}

void Decoder::Idle(Milliseconds upSoFar) {
  if (finished_) return;
  const double ms = upSoFar.count();
  if (!started_) {
    if (markCount_ == 0 || ms < kIdleStartMs) return;
    Start();
  }
  if (!marks_.empty() && ms / dit_ >= CharacterThreshold()) {
    EndCharacter();
    idleCharacter_ = true;
  }
  if (idleCharacter_ && !idleWord_ && ms / dit_ >= WordThreshold()) {
    text_ += ' ';
    idleWord_ = true;
  }
}

void Decoder::Finish() {
  if (finished_) return;
  if (!started_) Start();
  if (!marks_.empty()) EndCharacter();
  if (idleWord_ && !text_.empty() && text_.back() == ' ') text_.pop_back();
  idleCharacter_ = false;
  idleWord_ = false;
  finished_ = true;
}

// Sorted, the marks of a character that fall in two groups far apart are
// dits and dahs by that split; otherwise each is judged against the dit.
std::vector<bool> Decoder::DahsOf(const std::vector<double>& marks) const {
  std::vector<double> sorted = marks;
  std::sort(sorted.begin(), sorted.end());
  double widest = 1;
  double split = 0;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const double step = sorted[i] / sorted[i - 1];
    if (step > widest) {
      widest = step;
      split = sorted[i];
    }
  }
  std::vector<bool> dahs;
  dahs.reserve(marks.size());
  for (const double m : marks)
    dahs.push_back(widest >= kClearSplit ? m >= split : m / dit_ >= DahThreshold());
  return dahs;
}

void Decoder::EndCharacter() {
  const std::vector<bool> dahs = DahsOf(marks_);
  std::string pattern;
  for (const bool dah : dahs) pattern += dah ? 'a' : 'i';
  const auto found = symbols_.find(pattern);
  const std::size_t at = text_.size();
  text_ += found == symbols_.end() ? kUnknownSymbol : found->second;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    parts_.push_back({dahs[i] ? Part::kDah : Part::kDit, marks_[i], dit_, at});
    if (dahs[i]) Follow(ratios_.dah, marks_[i] / dit_, 2, 4.5);
    if (i < gaps_.size()) parts_.push_back({Part::kElementGap, gaps_[i], dit_, at});
  }
  marks_.clear();
  gaps_.clear();
}

// The gap after a character: a character gap, or a word gap shown as a
// space (unless Idle has shown it already).
void Decoder::EndGap(double ms, bool spaceShown) {
  const double dits = ms / dit_;
  if (dits < WordThreshold()) {
    parts_.push_back({Part::kCharacterGap, ms, dit_, text_.empty() ? 0 : text_.size() - 1});
    Pull(ms / ratios_.characterGap, 0.5);
    Follow(ratios_.characterGap, dits, 2, 8);
    return;
  }
  if (!spaceShown) text_ += ' ';
  parts_.push_back({Part::kWordGap, ms, dit_, text_.size() - 1});
  Follow(ratios_.wordGap, dits, ratios_.characterGap + 2, 20);
}

}  // namespace decoding
