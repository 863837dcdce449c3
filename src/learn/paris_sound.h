#pragma once
// Morse sent at PARIS timing through the trainer's sound: the characters'
// elements as the trainer builds them, timed by learning::ParisPassTiming.

#include <string_view>

#include "core/app.h"
#include "learn/drill_air.h"
#include "learning/paris.h"
#include "morse/elements.h"
#include "platform/sound_units.h"

namespace learn {

// Milliseconds as the sound's ticks.
platform::Ticks TicksOfMs(double ms);

// Queues one group (or a single symbol), keyed by `fist`, and returns the
// marks at which each of its characters' last tone has been heard.
// `gapAfterMs` of silence follow the group's last character gap (the rest
// of a word gap after a group).
struct QueuedGroup {
  std::vector<platform::AudioSeconds> characterEnds;
  platform::AudioSeconds end;  // the silence after it heard too
};
QueuedGroup QueueGroup(core::App& app, std::string_view symbols, const learning::ParisTiming& timing,
                       double toneHz, double gapAfterMs, DrillFist& fist);

}  // namespace learn
