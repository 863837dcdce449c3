#pragma once
// The key input the student chose, opened: the one place that knows every
// kind of source.

#include <memory>

#include "platform/clock.h"
#include "platform/key_input_choice.h"
#include "platform/key_source.h"

namespace platform {

class Terminal;

// Opens the source; throws KeySourceError saying what it needs, or which
// names it takes when a key, line or note is not one it knows. `terminal`
// is the full-screen terminal the terminal source lends its input from
// (none in tests).
std::unique_ptr<KeySource> OpenKeySource(const KeyInputChoice& choice, Clock& clock,
                                         Terminal* terminal = nullptr);

}  // namespace platform
