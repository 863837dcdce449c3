#include "keying/keyer.h"

#include <algorithm>

namespace keying {
namespace {

// A dit shorter than at 100 wpm is no speed anyone keys; it also keeps a
// held paddle from filling a run with elements of no length.
constexpr Seconds kShortestDit{1.2 / 100};

KeyerSettings Sane(KeyerSettings settings) {
  settings.dit = std::max(settings.dit, kShortestDit);
  settings.dahDitRatio = std::clamp(settings.dahDitRatio, kMinDahDitRatio, kMaxDahDitRatio);
  settings.weighting = std::clamp(settings.weighting, kMinWeighting, kMaxWeighting);
  return settings;
}

}  // namespace

Seconds DitAtWpm(double wpm) { return Seconds(1.2 / wpm); }

Keyer::Keyer(const KeyerSettings& settings) : settings_(Sane(settings)) {}

void Keyer::Change(const KeyerSettings& settings) { settings_ = Sane(settings); }

// The part of a dit that weighting moves from the space into the mark.
Seconds Keyer::MarkLength(Paddle paddle) const {
  const Seconds extra = settings_.dit * (settings_.weighting / kEvenWeighting - 1);
  return (paddle == kDitPaddle ? settings_.dit : settings_.dit * settings_.dahDitRatio) + extra;
}

Seconds Keyer::SpaceLength() const { return settings_.dit * (2 - settings_.weighting / kEvenWeighting); }

Keyer::Paddle Keyer::PaddleOf(platform::Contact contact) const {
  const bool dit = contact == platform::Contact::kDit;
  return dit != settings_.reversed ? kDitPaddle : kDahPaddle;
}

bool Keyer::StraightDown() const {
  if (contactDown_[static_cast<int>(platform::Contact::kStraight)]) return true;
  // A straight key wired to a paddle input keys just the same.
  return !Iambic() && (paddleDown_[kDitPaddle] || paddleDown_[kDahPaddle]);
}

void Keyer::Emit(Seconds at, std::vector<KeyEdge>& edges) {
  const bool down = StraightDown() || phase_ == Phase::kMark;
  if (down == emittedDown_) return;
  emittedDown_ = down;
  edges.push_back({down, at});
}

std::optional<Keyer::Paddle> Keyer::NextElement() const {
  if (!Iambic()) return std::nullopt;
  const Paddle opposite = element_ == kDitPaddle ? kDahPaddle : kDitPaddle;
  if (remembered_[opposite] || paddleDown_[opposite]) return opposite;
  if (remembered_[element_] || paddleDown_[element_]) return element_;
  return std::nullopt;
}

void Keyer::StartElement(Paddle paddle, Seconds at, std::vector<KeyEdge>& edges) {
  phase_ = Phase::kMark;
  element_ = paddle;
  markEnd_ = at + MarkLength(paddle);
  spaceEnd_ = markEnd_ + SpaceLength();
  remembered_[paddle] = false;
  // A squeeze that goes on into this element counts for it in mode B.
  if (settings_.mode == KeyerMode::kIambicB && paddleDown_[kDitPaddle] && paddleDown_[kDahPaddle]) {
    remembered_[paddle == kDitPaddle ? kDahPaddle : kDitPaddle] = true;
  }
  Emit(at, edges);
}

void Keyer::Run(Seconds to, std::vector<KeyEdge>& edges) {
  for (;;) {
    if (phase_ == Phase::kMark && markEnd_ <= to) {
      phase_ = Phase::kSpace;
      now_ = markEnd_;
      Emit(markEnd_, edges);
    } else if (phase_ == Phase::kSpace && spaceEnd_ <= to) {
      now_ = spaceEnd_;
      if (const auto next = NextElement()) {
        StartElement(*next, spaceEnd_, edges);
      } else {
        phase_ = Phase::kIdle;
        remembered_[kDitPaddle] = remembered_[kDahPaddle] = false;
      }
    } else {
      break;
    }
  }
  now_ = std::max(now_, to);
}

void Keyer::PaddlePressed(Paddle paddle, Seconds at, std::vector<KeyEdge>& edges) {
  if (!Iambic()) return;
  if (phase_ == Phase::kIdle) {
    StartElement(paddle, at, edges);
    return;
  }
  const bool memory = paddle == kDitPaddle ? settings_.ditMemory : settings_.dahMemory;
  if (memory && (paddle != element_ || phase_ == Phase::kSpace)) remembered_[paddle] = true;
  if (settings_.mode == KeyerMode::kIambicB && paddleDown_[kDitPaddle] && paddleDown_[kDahPaddle]) {
    remembered_[element_ == kDitPaddle ? kDahPaddle : kDitPaddle] = true;
  }
}

std::vector<KeyEdge> Keyer::Contact(platform::Contact contact, bool down, Seconds at) {
  std::vector<KeyEdge> edges;
  at = std::max(at, now_);
  Run(at, edges);
  bool& was = contactDown_[static_cast<int>(contact)];
  if (was == down) return edges;  // a repeated report changes nothing
  was = down;
  if (contact != platform::Contact::kStraight) {
    const Paddle paddle = PaddleOf(contact);
    paddleDown_[paddle] = down;
    if (down) PaddlePressed(paddle, at, edges);
  }
  Emit(at, edges);
  return edges;
}

std::vector<KeyEdge> Keyer::Advance(Seconds to) {
  std::vector<KeyEdge> edges;
  Run(std::max(to, now_), edges);
  return edges;
}

std::optional<Seconds> Keyer::NextStep() const {
  switch (phase_) {
    case Phase::kMark: return markEnd_;
    case Phase::kSpace: return spaceEnd_;
    case Phase::kIdle: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Seconds> Keyer::MarkEnd() const {
  if (phase_ != Phase::kMark || StraightDown()) return std::nullopt;
  return markEnd_;
}

}  // namespace keying
