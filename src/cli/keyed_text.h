#pragma once
// How the render and send commands key a text beyond its speed and tone: the
// rise of the keying's edges and a human fist. None of it changes a sample
// when not asked for: the text is then keyed a character at a time with the
// trainer's own lengths, as it always was.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/tables.h"
#include "learning/fist.h"
#include "learning/random_source.h"
#include "morse/elements.h"

namespace cli {

struct Keying {
  double riseMs = 0;       // the 10-90 % rise and fall time; 0 for the trainer's edge
  learning::Fist fist;     // the standard fist keys the trainer's exact lengths
  std::uint64_t seed = 0;  // the job's seed; the fist draws from a stream of its own

  bool ByHand() const { return fist.ByHand(); }
};

// The text's elements a piece at a time, so memory stays small for any
// length: a character at a time, or by hand a word with its spaces at a
// time (a long word in parts, each cut just before a tone), so each silence
// between two tones is drawn whole. The same text and keying give the same
// elements, piece for piece.
class KeyedText {
 public:
  KeyedText(const core::Tables& tables, std::string_view symbols, const morse::PassTiming& timing,
            const Keying& keying);

  // The next piece's elements; empty once the text is done.
  const std::vector<morse::Element>& Next();
  // The characters keyed so far.
  std::size_t Done() const { return done_; }

 private:
  const core::Tables& tables_;
  std::string_view symbols_;
  morse::PassTiming timing_;
  Keying keying_;
  learning::SeededRandom random_;
  std::size_t done_ = 0;
  std::vector<morse::Element> book_;
  std::vector<morse::Element> piece_;
};

}  // namespace cli
