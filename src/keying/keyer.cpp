/*
 * Turns contact changes from a straight key or paddles into timed key-down and key-up edges,
 * acting as an iambic keyer with dit and dah memory and mode B squeezes. Contact and Advance both
 * first run the timeline up to the given time through Run. Run takes pending debounce re-reads and
 * mark and space ends one at a time, in time order. Callers ask NextStep when to call Advance
 * next. Time never goes back: an earlier time is raised to now_. Settings pass through Sane both
 * when built and on Change.
 */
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
  // Bounce that outlasts a dit would be keying; held back that long, it
  // would eat elements.
  settings.debounce = std::clamp(settings.debounce, Seconds(0), settings.dit / 2);
  return settings;
}

}  // namespace

// 1.2 s divided by the speed: 20 wpm gives a 60 ms dit.
Seconds DitAtWpm(double wpm) { return Seconds(1.2 / wpm); }

Keyer::Keyer(const KeyerSettings& settings) : settings_(Sane(settings)) {}

void Keyer::Change(const KeyerSettings& settings) { settings_ = Sane(settings); }

// The part of a dit that weighting moves from the space into the mark.
Seconds Keyer::MarkLength(Paddle paddle) const {
  // At even weighting, extra is zero. At 1.2 times even, each mark grows by 0.2 dit and
  // SpaceLength shrinks by the same amount, so an element's period is unchanged.
  const Seconds extra = settings_.dit * (settings_.weighting / kEvenWeighting - 1);
  return (paddle == kDitPaddle ? settings_.dit : settings_.dit * settings_.dahDitRatio) + extra;
}

Seconds Keyer::SpaceLength() const { return settings_.dit * (2 - settings_.weighting / kEvenWeighting); }

Keyer::Paddle Keyer::PaddleOf(platform::Contact contact) const {
  const bool dit = contact == platform::Contact::kDit;
  // With reversed set, the dit contact drives the dah paddle and the dah contact drives the dit
  // paddle.
  return dit != settings_.reversed ? kDitPaddle : kDahPaddle;
}

bool Keyer::StraightDown() const {
  if (contactDown_[static_cast<int>(platform::Contact::kStraight)]) return true;
  // A straight key wired to a paddle input keys just the same.
  return !Iambic() && (paddleDown_[kDitPaddle] || paddleDown_[kDahPaddle]);
}

void Keyer::Emit(Seconds at, std::vector<KeyEdge>& edges) {
  const bool down = StraightDown() || phase_ == Phase::kMark;
  // Only real changes are pushed, so a caller never sees two downs in a row.
  if (down == emittedDown_) return;
  emittedDown_ = down;
  edges.push_back({down, at});
}

std::optional<Keyer::Paddle> Keyer::NextElement() const {
  if (!Iambic()) return std::nullopt;
  // The opposite paddle wins, so a held squeeze alternates dit and dah. A paddle held or
  // remembered alone repeats its own element.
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
  // Clearing this paddle's memory as its element starts means a remembered press is used only
  // once.
  remembered_[paddle] = false;
  // A squeeze that goes on into this element counts for it in mode B.
  if (settings_.mode == KeyerMode::kIambicB && paddleDown_[kDitPaddle] && paddleDown_[kDahPaddle]) {
    remembered_[paddle == kDitPaddle ? kDahPaddle : kDitPaddle] = true;
  }
  Emit(at, edges);
}

std::optional<int> Keyer::NextSettling() const {
  std::optional<int> first;
  for (int contact = 0; contact < 3; ++contact) {
    // The earliest pending re-read wins, and on a tie the lower contact index goes first.
    if (settles_[contact] && (!first || *settles_[contact] < *settles_[*first])) first = contact;
  }
  return first;
}

void Keyer::Run(Seconds to, std::vector<KeyEdge>& edges) {
  for (;;) {
    // A contact read again at the moment a space ends counts for the
    // decision taken then.
    const std::optional<int> settling = NextSettling();
    const std::optional<Seconds> boundary = phase_ == Phase::kMark    ? std::optional(markEnd_)
                                            : phase_ == Phase::kSpace ? std::optional(spaceEnd_)
                                                                      : std::nullopt;
    // Run takes one event per pass, so a re-read due at 0.05 is applied before a mark ending at
    // 0.06, even when running to 0.10.
    if (settling && *settles_[*settling] <= to && (!boundary || *settles_[*settling] <= *boundary)) {
      const Seconds at = *settles_[*settling];
      settles_[*settling].reset();
      now_ = at;
      Apply(*settling, reported_[*settling], at, edges);
    } else if (phase_ == Phase::kMark && markEnd_ <= to) {
      phase_ = Phase::kSpace;
      now_ = markEnd_;
      Emit(markEnd_, edges);
    } else if (phase_ == Phase::kSpace && spaceEnd_ <= to) {
      now_ = spaceEnd_;
      if (const auto next = NextElement()) {
        StartElement(*next, spaceEnd_, edges);
      } else {
        phase_ = Phase::kIdle;
        // Memories are cleared at idle so an old press cannot start a later run.
        remembered_[kDitPaddle] = remembered_[kDahPaddle] = false;
      }
    } else {
      break;
    }
  }
  // Even with nothing due, now_ reaches the target, so later reports before it are raised to it.
  now_ = std::max(now_, to);
}

void Keyer::PaddlePressed(Paddle paddle, Seconds at, std::vector<KeyEdge>& edges) {
  if (!Iambic()) return;
  if (phase_ == Phase::kIdle) {
    StartElement(paddle, at, edges);
    return;
  }
  const bool memory = paddle == kDitPaddle ? settings_.ditMemory : settings_.dahMemory;
  // Pressing the paddle whose mark is sounding sets no memory, but pressing it in that element's
  // space does. A dit tapped again during the dit's space gives a second dit.
  if (memory && (paddle != element_ || phase_ == Phase::kSpace)) remembered_[paddle] = true;
  if (settings_.mode == KeyerMode::kIambicB && paddleDown_[kDitPaddle] && paddleDown_[kDahPaddle]) {
    remembered_[element_ == kDitPaddle ? kDahPaddle : kDitPaddle] = true;
  }
}

void Keyer::Apply(int contact, bool down, Seconds at, std::vector<KeyEdge>& edges) {
  if (contactDown_[contact] == down) return;
  contactDown_[contact] = down;
  // This is the time of the last accepted change, from which the debounce window runs.
  changed_[contact] = at;
  if (contact != static_cast<int>(platform::Contact::kStraight)) {
    const Paddle paddle = PaddleOf(static_cast<platform::Contact>(contact));
    paddleDown_[paddle] = down;
    if (down) PaddlePressed(paddle, at, edges);
  }
  Emit(at, edges);
}

std::vector<KeyEdge> Keyer::Contact(platform::Contact contact, bool down, Seconds at) {
  std::vector<KeyEdge> edges;
  at = std::max(at, now_);
  Run(at, edges);
  const int index = static_cast<int>(contact);
  reported_[index] = down;
  // While a re-read is pending, only the latest reported state is applied when it falls due.
  if (settles_[index]) return edges;  // read again when its debounce ends
  // Say a change was accepted at 1.000 s with a 0.005 s debounce. A report at 1.002 is then
  // re-read at 1.005 with whatever state has been reported by then.
  if (at < changed_[index] + settings_.debounce) {
    settles_[index] = changed_[index] + settings_.debounce;
    return edges;
  }
  Apply(index, down, at, edges);
  return edges;
}

std::vector<KeyEdge> Keyer::Advance(Seconds to) {
  std::vector<KeyEdge> edges;
  Run(std::max(to, now_), edges);
  return edges;
}

std::optional<Seconds> Keyer::NextStep() const {
  std::optional<Seconds> next;
  if (phase_ == Phase::kMark) next = markEnd_;
  if (phase_ == Phase::kSpace) next = spaceEnd_;
  if (const auto settling = NextSettling()) {
    if (!next || *settles_[*settling] < *next) next = settles_[*settling];
  }
  return next;
}

std::optional<Seconds> Keyer::MarkEnd() const {
  // While the straight key is held, the mark ends on release, so there is no known end time.
  if (phase_ != Phase::kMark || StraightDown()) return std::nullopt;
  return markEnd_;
}

}  // namespace keying
