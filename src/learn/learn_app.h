#pragma once
// `morse-trainer learn`: the Koch course, the weak-character drill, the
// callsign ladder and the progress screen, in the trainer's own look.

#include "core/app.h"

namespace learn {}  // namespace learn
