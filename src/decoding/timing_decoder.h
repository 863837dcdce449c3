#pragma once
// The decoder's core: how long the key was down and up, in, and the text with
// every element's timing, out. Audio and key-event front ends, the live
// capture and the sending drill all feed it the same way, so a fist is judged
// alike whichever way it reached the trainer.
//
// INTERFACE (kept stable for the drill and the front ends):
//   Decoder decoder(tables);
//   decoder.Mark(ms);  decoder.Space(ms);   // in the order keyed
//   decoder.Idle(ms);                       // live: the key has been up this long so far
//   decoder.Finish();                       // the end: the last character is complete
//   decoder.Text();    decoder.Parts();     decoder.DitMs();
//
// Speed is tracked, never set: the dit is a running estimate, pulled by every
// element towards what it says the dit is (a dah a third of its length, an
// element gap its own length over the fist's gap ratio), a quarter of the way
// each time, so a change of speed is followed within two or three
// characters. Dit or dah, element, character or word gap, is judged against
// that estimate, the way k-means would place a point between two cluster
// centres; the fist's own ratios (its dah/dit, the lengths of its gaps in
// dits) are clusters too, updated more slowly. Within one character a clear
// split between short and long marks wins over the estimate, so a sudden
// speed-up, whose dahs fall where the old dits were, still reads right.
//
// Before the first few marks there is no estimate: they are held until
// kMarksToStart marks have come (or the end), and the dit that explains them
// best as dits, dahs and gaps of 1, 3 and 7 starts the tracking.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"

namespace decoding {

using Milliseconds = std::chrono::duration<double, std::milli>;

inline constexpr double kSlowestWpm = 5;
inline constexpr double kFastestWpm = 60;
// PARIS: a dit at 1 wpm lasts 1200 ms.
inline constexpr double kDitMsAtOneWpm = 1200;
inline constexpr int kMarksToStart = 8;
// The symbol a pattern no code-table row has is decoded as; never a symbol
// the trainer sends.
inline constexpr char kUnknownSymbol = '#';

enum class Part { kDit, kDah, kElementGap, kCharacterGap, kWordGap };

struct TimedPart {
  Part part = Part::kDit;
  double ms = 0;     // as keyed
  double ditMs = 0;  // the dit tracked when it was judged
  // The character of Text() it belongs to; the gap after a character
  // belongs to that character.
  std::size_t character = 0;

  double Dits() const { return ditMs > 0 ? ms / ditMs : 0; }
  bool IsMark() const { return part == Part::kDit || part == Part::kDah; }
};

class Decoder {
 public:
  explicit Decoder(const core::Tables& tables);

  // The key was down this long.
  void Mark(Milliseconds length);
  // The key was up this long, and a mark follows.
  void Space(Milliseconds length);
  // Live: the key has been up this long since the last mark and is still
  // up. Ends the character, and the word, once long enough to tell.
  void Idle(Milliseconds upSoFar);
  // No more marks: the last character is complete.
  void Finish();

  // Trainer symbols ('+' for [AR]), one space between words, kUnknownSymbol
  // for a pattern without a symbol. morse::DisplayForm shows it.
  const std::string& Text() const { return text_; }
  const std::vector<TimedPart>& Parts() const { return parts_; }
  // The dit tracked now; none before tracking has started.
  std::optional<double> DitMs() const;
  // Marks taken, decoded or not yet.
  int MarkCount() const { return markCount_; }

 private:
  struct Ratios {
    double dah = 3;
    double elementGap = 1;
    double characterGap = 3;
    double wordGap = 7;
  };
  struct Held {
    bool mark = false;
    double ms = 0;
  };

  void Take(bool mark, double ms);
  void Start();
  void TakeMark(double ms);
  void TakeSpace(double ms);
  void EndCharacter();
  void EndGap(double ms, bool spaceShown);
  void Pull(double observedDit, double weight);
  static void Follow(double& ratio, double observed, double low, double high);
  std::vector<bool> DahsOf(const std::vector<double>& marks) const;
  double DahThreshold() const { return (1 + ratios_.dah) / 2; }
  double CharacterThreshold() const { return (ratios_.elementGap + ratios_.characterGap) / 2; }
  double WordThreshold() const { return (ratios_.characterGap + ratios_.wordGap) / 2; }

  std::map<std::string, char, std::less<>> symbols_;
  std::vector<Held> held_;  // before tracking starts
  bool started_ = false;
  bool finished_ = false;
  int markCount_ = 0;
  double dit_ = 0;
  Ratios ratios_;
  // The character being keyed: its marks and the gaps between them.
  std::vector<double> marks_;
  std::vector<double> gaps_;
  bool idleCharacter_ = false;  // Idle already ended the character
  bool idleWord_ = false;       // Idle already ended the word
  std::string text_;
  std::vector<TimedPart> parts_;
};

// A dit length as words per minute (PARIS).
double WpmOf(double ditMs);

// A whole recording of marks and spaces, decoded: the convenience the front
// ends and tests share.
struct Decoded {
  std::string text;
  std::vector<TimedPart> parts;
};

}  // namespace decoding
