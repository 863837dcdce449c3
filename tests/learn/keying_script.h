#pragma once
// A fist keying a text on a straight key, as contact events: for the sending
// drill's tests.

#include <string_view>
#include <vector>

#include "core/tables.h"
#include "platform/key_source.h"

namespace learn_tests {

// How a fist keys: every length in dits of `ditSeconds`.
struct Fist {
  double ditSeconds = 0.060;  // 20 wpm
  double dah = 3;
  double elementGap = 1;
  double characterGap = 3;
  double wordGap = 7;
};

// A straight key's contact events for `text`, from `start` seconds.
inline std::vector<platform::ContactEvent> Keying(const core::Tables& tables, std::string_view text,
                                                  const Fist& fist, double start = 1.0) {
  using platform::Contact;
  std::vector<platform::ContactEvent> events;
  double t = start;
  for (const char c : text) {
    if (c == ' ') {
      t += (fist.wordGap - fist.characterGap) * fist.ditSeconds;
      continue;
    }
    const std::string_view pattern = core::FindPattern(tables, c);
    for (std::size_t e = 0; e < pattern.size(); ++e) {
      events.push_back({Contact::kStraight, true, std::chrono::duration<double>(t)});
      t += (pattern[e] == 'a' ? fist.dah : 1) * fist.ditSeconds;
      events.push_back({Contact::kStraight, false, std::chrono::duration<double>(t)});
      t += (e + 1 < pattern.size() ? fist.elementGap : fist.characterGap) * fist.ditSeconds;
    }
  }
  return events;
}

}  // namespace learn_tests
