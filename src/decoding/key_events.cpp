/*
 * Reads key timings from text and replays them to a decoder. ParseKeyEvents splits the text on
 * newlines, trims each line, skips blank and '#' lines, and parses the rest with EventOf. It then
 * refuses times that go back or states that do not alternate. FeedKeyEvents turns the gaps between
 * consecutive events into marks and spaces.
 */
#include "decoding/key_events.h"

#include <charconv>
#include <cmath>

namespace decoding {

namespace {

std::string_view Trimmed(std::string_view s) {
  // Carriage returns are trimmed too, so files with CRLF line ends read the same.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// One line's event; why not in `why` when it is none.
std::optional<KeyEvent> EventOf(std::string_view line, std::string& why) {
  const auto space = line.find_first_of(" \t");
  if (space == std::string_view::npos) {
    why = "expected \"<ms> down\" or \"<ms> up\"";
    return std::nullopt;
  }
  const std::string_view number = line.substr(0, space);
  // The word after the time is trimmed and lowered, so "UP" or "Down" are accepted.
  const std::string word = Lowered(Trimmed(line.substr(space)));
  double ms = 0;
  const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), ms);
  // The whole token must be the number: "12ms" fails because parsing stops at 'm'. Infinite and
  // negative times are refused.
  if (status != std::errc() || end != number.data() + number.size() || !std::isfinite(ms) || ms < 0) {
    why = "\"" + std::string(number) + "\" is no time in milliseconds";
    return std::nullopt;
  }
  if (word != "down" && word != "up") {
    why = "expected \"down\" or \"up\" after the time";
    return std::nullopt;
  }
  return KeyEvent{ms, word == "down"};
}

}  // namespace

std::optional<std::vector<KeyEvent>> ParseKeyEvents(std::string_view text, std::string& error) {
  std::vector<KeyEvent> events;
  int lineNumber = 0;
  bool down = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without a newline is still read.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    std::string why;
    const std::optional<KeyEvent> event = EventOf(line, why);
    if (!event) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    }
    // Equal times pass; only a strictly earlier time is refused.
    if (!events.empty() && event->ms < events.back().ms) {
      error = "line " + std::to_string(lineNumber) + ": the time goes back";
      return std::nullopt;
    }
    // A file may say the key starts up.
    if (events.empty() && !event->down) continue;
    if (event->down == down) {
      error = "line " + std::to_string(lineNumber) + ": the key is already " + (down ? "down" : "up");
      return std::nullopt;
    }
    down = event->down;
    events.push_back(*event);
  }
  return events;
}

void FeedKeyEvents(const std::vector<KeyEvent>& events, Decoder& decoder) {
  // The earlier event's state names each span: 0 down, 60 up, 130 down gives Mark(60) then
  // Space(70). With fewer than two events, only Finish is called.
  for (std::size_t i = 1; i < events.size(); ++i) {
    const Milliseconds length(events[i].ms - events[i - 1].ms);
    if (events[i - 1].down) {
      decoder.Mark(length);
    } else {
      decoder.Space(length);
    }
  }
  decoder.Finish();
}

}  // namespace decoding
