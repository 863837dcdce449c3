#pragma once
// The keyer: contact events in, the keyed signal out, as timed key-down and
// key-up edges (what the sidetone plays and the decoder reads). A pure state
// machine: the caller passes every time in, on one clock of its choosing
// (the sending drill uses the audio clock), and nothing inside reads a clock
// or waits.
//
// Straight key: the signal follows the contact. Iambic: a paddle held sends
// its element again and again; both held (a squeeze) alternate. Each element
// is a mark and the space of one dit after it; what comes next is decided
// when that space ends, from the paddles held then and what was remembered
// during the element:
//  - memory (dit and dah each on or off): a paddle pressed during the element
//    is sent next even if it was let go before the decision. A paddle's own
//    press counts only in the space after its element's mark, so a contact
//    that bounces when it closes does not send a second element.
//  - mode B: both paddles down at any moment of an element sends the opposite
//    element after it, even when the squeeze was let go meanwhile. Mode A
//    sends only what is held when the space ends, or remembered.
// So a squeeze started with the dah and let go during the dit sends K (-.-)
// in mode B and N (-.) in mode A.
//
// Weighting moves time from each space to the mark before it (Winkeyer's
// measure: 50 is even), so the speed stays the same.
//
// A contact that bounces (a mechanical key on a serial line, worn paddles)
// would key blips or, let go in a space, an element too many: a contact's
// change soon after its last is held back, and the contact read again when
// the debounce time has passed. The first change of a contact at rest acts
// at once, so debouncing adds no delay to a clean press.

#include <chrono>
#include <optional>
#include <vector>

#include "platform/key_source.h"

namespace keying {

using Seconds = std::chrono::duration<double>;

enum class KeyerMode { kStraight, kIambicA, kIambicB };

inline constexpr double kEvenWeighting = 50;
inline constexpr double kMinWeighting = 25;
inline constexpr double kMaxWeighting = 75;
inline constexpr double kMinDahDitRatio = 2;
inline constexpr double kMaxDahDitRatio = 5;

struct KeyerSettings {
  KeyerMode mode = KeyerMode::kIambicB;
  Seconds dit{0.060};  // 20 wpm by PARIS
  double dahDitRatio = 3;
  // Percent of a dit plus its space that is mark; 50 is even. Values outside
  // kMinWeighting..kMaxWeighting are taken as the nearest end.
  double weighting = kEvenWeighting;
  bool ditMemory = true;
  bool dahMemory = true;
  // The paddles swapped, for the other hand.
  bool reversed = false;
  // How long after a contact's change another change of it counts as bounce.
  Seconds debounce{0.005};
};

// The dit of `wpm` words per minute by PARIS (1.2 s / wpm).
Seconds DitAtWpm(double wpm);

struct KeyEdge {
  bool down = false;
  Seconds at{0};

  bool operator==(const KeyEdge&) const = default;
};

class Keyer {
 public:
  explicit Keyer(const KeyerSettings& settings);

  // A contact closed or opened at `at`. The keyer first runs up to `at`, so
  // the edges returned are those up to and including that moment, oldest
  // first. A time before the last one given is taken as that last one.
  std::vector<KeyEdge> Contact(platform::Contact contact, bool down, Seconds at);
  std::vector<KeyEdge> Contact(const platform::ContactEvent& event) {
    return Contact(event.contact, event.down, event.at);
  }
  // The edges due up to and including `to`.
  std::vector<KeyEdge> Advance(Seconds to);

  // When Advance next has something to do (a mark or a space ends): the
  // drill wakes then. Nothing while the keyer only waits for a contact.
  std::optional<Seconds> NextStep() const;
  // The end of the mark sounding now, when the keyer times it (an iambic
  // element), so the sidetone can queue it whole; nothing when no timed mark
  // sounds or a straight key holds the signal down.
  std::optional<Seconds> MarkEnd() const;
  bool Down() const { return emittedDown_; }

  // New settings, from the next element on; what sounds now ends as it was
  // timed.
  void Change(const KeyerSettings& settings);
  const KeyerSettings& Settings() const { return settings_; }

 private:
  enum class Phase { kIdle, kMark, kSpace };
  enum Paddle { kDitPaddle = 0, kDahPaddle = 1 };

  void Run(Seconds to, std::vector<KeyEdge>& edges);
  void StartElement(Paddle paddle, Seconds at, std::vector<KeyEdge>& edges);
  std::optional<Paddle> NextElement() const;
  void PaddlePressed(Paddle paddle, Seconds at, std::vector<KeyEdge>& edges);
  // A contact's change taken (not held back as bounce).
  void Apply(int contact, bool down, Seconds at, std::vector<KeyEdge>& edges);
  // The contact whose debounce ends first, if one is held back.
  std::optional<int> NextSettling() const;
  // Emits an edge when the signal is no longer what was last emitted.
  void Emit(Seconds at, std::vector<KeyEdge>& edges);
  bool Iambic() const { return settings_.mode != KeyerMode::kStraight; }
  bool StraightDown() const;
  Paddle PaddleOf(platform::Contact contact) const;
  Seconds MarkLength(Paddle paddle) const;
  Seconds SpaceLength() const;

  KeyerSettings settings_;
  Seconds now_{0};
  Phase phase_ = Phase::kIdle;
  Paddle element_ = kDitPaddle;  // the element whose mark or space runs now
  Seconds markEnd_{0};
  Seconds spaceEnd_{0};
  // By platform::Contact: the state taken, the state last reported, when the
  // taken one last changed, and when a held-back change is read again.
  bool contactDown_[3] = {false, false, false};
  bool reported_[3] = {false, false, false};
  Seconds changed_[3] = {Seconds(-1e9), Seconds(-1e9), Seconds(-1e9)};
  std::optional<Seconds> settles_[3];
  bool paddleDown_[2] = {false, false};  // by Paddle, after any swap
  bool remembered_[2] = {false, false};
  bool emittedDown_ = false;
};

}  // namespace keying
