#pragma once
// The list of sound requests the audio driver made, written as text so that
// the analyser can compare a recording with it:
//   # dit <ticks>
//   T <frequency Hz> <ticks>
//   P <ticks>

#include <fstream>
#include <string>
#include <vector>

namespace audio_bench {

struct Event {
  bool tone = false;
  double frequencyHz = 0;
  double ticks = 0;
};

struct EventList {
  double ditTicks = 0;
  std::vector<Event> events;
};

inline bool WriteEvents(const std::string& path, const EventList& list) {
  std::ofstream out(path);
  out.precision(17);
  out << "# dit " << list.ditTicks << '\n';
  for (const Event& e : list.events) {
    if (e.tone) {
      out << "T " << e.frequencyHz << ' ' << e.ticks << '\n';
    } else {
      out << "P " << e.ticks << '\n';
    }
  }
  return static_cast<bool>(out);
}

inline bool ReadEvents(const std::string& path, EventList& list) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word == "#") {
      in >> word >> list.ditTicks;
    } else if (word == "T") {
      Event e{true, 0, 0};
      in >> e.frequencyHz >> e.ticks;
      list.events.push_back(e);
    } else if (word == "P") {
      Event e;
      in >> e.ticks;
      list.events.push_back(e);
    } else {
      return false;
    }
  }
  return list.ditTicks > 0 && !list.events.empty();
}

}  // namespace audio_bench
