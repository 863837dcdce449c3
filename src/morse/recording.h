#pragma once
// Hands a judged pass's outcomes to the student's statistics.

#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "core/progress_log.h"
#include "morse/copy_check.h"

namespace morse {

// The names a session's mode is kept under.
namespace session_mode {
inline constexpr std::string_view kTypeAndListen = "type-and-listen";
inline constexpr std::string_view kRandomGroups = "random-groups";
inline constexpr std::string_view kFilePractice = "file-practice";
inline constexpr std::string_view kGroupCheck = "group-check";
inline constexpr std::string_view kTest = "test";
// The learn command's own.
inline constexpr std::string_view kKoch = "koch";
inline constexpr std::string_view kWeak = "weak";
inline constexpr std::string_view kCallsign = "callsign";
}  // namespace session_mode

// The session the outcomes make, stamped with the clock's date and time and
// the speed set. Word spaces are no symbols and are left out; positions
// count every character of the text.
core::PracticeSession SessionOf(core::App& app, std::string_view mode,
                                const std::vector<CharacterOutcome>& outcomes,
                                const std::string& candidate = {});

// Keeps them when the program keeps statistics and anything was judged.
// What the store has to say goes on the message row (waiting for a key);
// a failure only the first time, until a session is kept again.
void RecordOutcomes(core::App& app, std::string_view mode, const std::vector<CharacterOutcome>& outcomes,
                    const std::string& candidate = {});

}  // namespace morse
