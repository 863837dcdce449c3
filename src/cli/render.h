#pragma once
// `morse-trainer render`: a text's Morse written to a sound file.

#include <filesystem>
#include <ostream>

#include "cli/morse_job.h"

namespace cli {

// Writes options.output; messages go to `err`. Returns the exit status.
int RunRender(const MorseOptions& options, const std::filesystem::path& folder, std::ostream& err);

}  // namespace cli
