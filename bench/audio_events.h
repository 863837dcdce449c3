#pragma once
// The list of sound requests the audio driver made, written as text so that
// the analyser can compare a recording with it:
//   # dit <ticks>
//   T <frequency Hz> <ticks>
//   P <ticks>
// and, beside a recording the driver made itself, what the recorder knows:
//   origin <steady_clock seconds of the recording's first sample>
//   hole <first sample> <samples>      a stretch the recorder lost (zeros)
//   step <steady_clock seconds>        per tone: when the wait for its end returned
//   played <steady_clock seconds>      per tone: its end's play time by the engine's clock

#include <cstdint>
#include <fstream>
#include <limits>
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

struct Hole {
  std::int64_t start = 0;
  std::int64_t samples = 0;
};

struct Trace {
  double originSeconds = std::numeric_limits<double>::quiet_NaN();
  std::vector<Hole> holes;
  std::vector<double> stepSeconds;
  std::vector<double> clockEndSeconds;
};

inline bool WriteTrace(const std::string& path, const Trace& trace) {
  std::ofstream out(path);
  out.precision(17);
  out << "origin " << trace.originSeconds << '\n';
  for (const Hole& h : trace.holes) out << "hole " << h.start << ' ' << h.samples << '\n';
  for (double s : trace.stepSeconds) out << "step " << s << '\n';
  for (double s : trace.clockEndSeconds) out << "played " << s << '\n';
  return static_cast<bool>(out);
}

inline bool ReadTrace(const std::string& path, Trace& trace) {
  std::ifstream in(path);
  if (!in) return false;
  std::string word;
  while (in >> word) {
    if (word == "origin") {
      in >> trace.originSeconds;
    } else if (word == "hole") {
      Hole h;
      in >> h.start >> h.samples;
      trace.holes.push_back(h);
    } else if (word == "step") {
      double s = 0;
      in >> s;
      trace.stepSeconds.push_back(s);
    } else if (word == "played") {
      double s = 0;
      in >> s;
      trace.clockEndSeconds.push_back(s);
    } else {
      return false;
    }
    if (!in) return false;
  }
  return true;
}

}  // namespace audio_bench
