#pragma once
// What the screens of `learn` share while it runs: the trainer's App, the
// student's store and the settings read from it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/app.h"
#include "learn/drill_air.h"
#include "learn/learn_app.h"
#include "learning/paris.h"
#include "morse/recording.h"
#include "progress/learn_store.h"
#include "progress/store.h"

namespace learn {

// The names `learn`'s sessions are kept under, as `stats --mode` takes them.
inline constexpr std::string_view kKochMode = morse::session_mode::kKoch;
inline constexpr std::string_view kWeakMode = morse::session_mode::kWeak;

struct LearnContext {
  core::App& app;
  progress::Store& store;
  progress::LearnSettings settings;
  // A fixed seed draws the same groups and prompts again; none draws afresh
  // each time from the trainer's random numbers.
  std::optional<std::uint64_t> seed;
  // The sending drill's key, as RunLearn was given them.
  KeyOpener openKey{};
  KeyWait waitForKey{};
  // What the band conditions of the settings are played with.
  DrillAirMaker air = DrillAirFor;

  // The course's lesson in range, whatever the file held.
  int Lesson() const;
  learning::ParisTiming Timing() const;
  std::uint64_t NextSeed();
  // The band conditions of the settings for a drill, or none, centred on
  // the tone the drill plays: learn's own unless the drill says otherwise.
  std::unique_ptr<platform::AirEffect> Air();
  std::unique_ptr<platform::AirEffect> Air(double toneHz);
  // The settings' fist for a drill; its seed is drawn only for a fist that
  // keys by hand, so a drill keyed by the book draws as it always did.
  DrillFist Fist();
  // Keeps the settings; false after telling the student why they were not.
  bool SaveSettings();
};

// "20 wpm, Farnsworth 10 wpm (PARIS)", or without the Farnsworth part when
// the two speeds are the same.
std::string SpeedText(const progress::LearnSettings& settings);

// The store's note, or its failure, on the message row (waiting for a key).
void TellStoreProblem(core::App& app, const std::string& what);

}  // namespace learn
