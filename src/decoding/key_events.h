#pragma once
// Key timings as text: one event a line, "<ms from start> down" or
// "<ms> up", whole or decimal milliseconds, as a keyer, a logger or a
// script writes them. Blank lines and lines starting with '#' are skipped.
// A line that is none of these, a time that goes back, or the key going
// down while down (or up while up) is refused with the line named, since a
// decode of a half-understood file would judge the fist on the wrong
// timings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/timing_decoder.h"

namespace decoding {

struct KeyEvent {
  double ms = 0;  // from the start
  bool down = false;
  bool operator==(const KeyEvent&) const = default;
};

// Nothing, with `error` naming the line and what is wrong with it, when the
// text cannot be read as key events.
std::optional<std::vector<KeyEvent>> ParseKeyEvents(std::string_view text, std::string& error);

// The events as marks and spaces for the decoder, then Finish. A key still
// down at the end gives no mark: how long it was held is not known.
void FeedKeyEvents(const std::vector<KeyEvent>& events, Decoder& decoder);

}  // namespace decoding
