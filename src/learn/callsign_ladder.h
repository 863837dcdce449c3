#pragma once
// The callsign ladder: 50 calls, each sent at the ladder's speed and typed
// back whole; right calls climb, wrong ones fall (learning::Ladder). F6 hears
// the current call once more for half its points. A whole ladder's score is
// kept in the student's store and the ten best are shown at the end; every
// call's symbols go to the statistics under the mode "callsign".

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/app.h"
#include "learn/drill_air.h"
#include "learning/ladder.h"
#include "morse/recording.h"
#include "platform/air_effect.h"
#include "progress/store.h"

namespace learn {

inline constexpr std::string_view kCallsignMode = morse::session_mode::kCallsign;

// Runs one ladder of the calls `seed` draws; Esc stops it early, and a
// ladder stopped early is not kept among the best scores. The calls are
// played under what `air` gives (band conditions), if anything, and keyed
// as `keying` has them, the fist drawing from `seed`.
void RunCallsignLadder(core::App& app, progress::Store& store, std::uint64_t seed,
                       const learning::LadderRule& rule = {},
                       const std::function<std::unique_ptr<platform::AirEffect>()>& air = {},
                       const DrillKeying& keying = {});

}  // namespace learn
