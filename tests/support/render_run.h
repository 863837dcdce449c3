#pragma once
// `render` run in a scratch folder as the command line runs it, for the
// tests of what it writes.

#include <filesystem>
#include <sstream>
#include <string>

#include "cli/render.h"
#include "support/scratch_folder.h"

namespace support {

// The command's exit status; what it said on standard error into `message`.
inline int Render(const cli::MorseOptions& options, const ScratchFolder& folder,
                  std::string* message = nullptr) {
  std::ostringstream err;
  const int status = cli::RunRender(options, folder.Path(), err);
  if (message != nullptr) *message = err.str();
  return status;
}

// `text` to be rendered into `output`, every other option as it comes.
inline cli::MorseOptions TextOptions(const std::string& text, const std::filesystem::path& output) {
  cli::MorseOptions options;
  options.text = text;
  options.output = output;
  return options;
}

}  // namespace support
