#pragma once
// The program's options and the folders it works in, settled before the
// terminal is taken over so that --help and a bad option work anywhere.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/decode.h"
#include "cli/morse_job.h"
#include "devices/audio.h"
#include "progress/stats_command.h"

namespace trainer {

inline constexpr int kExitBadOption = 2;

struct CommandLine {
  enum class Action { kRun, kShowText, kRefuse };
  Action action = Action::kRun;
  // kShowText: the help or version text for standard output; kRefuse: the
  // one-line complaint for standard error.
  std::string text;
  // Where to work; empty for the current folder.
  std::filesystem::path folder;
  bool userFolder = false;
  // The terminal's cursor stays shown at the focus (for screen readers and
  // braille displays) instead of only where text is typed.
  bool cursor = false;
  // The full-screen trainer, or one of the commands that work without it.
  enum class Command { kTrainer, kRender, kSend, kStats, kLearn, kDecode };
  Command command = Command::kTrainer;
  cli::MorseOptions morse;
  // --sound and --device, for the trainer and send.
  platform::SoundChoice sound;
  progress::StatsOptions stats;
  cli::DecodeOptions decode;
  // learn --seed: the same groups and prompts again.
  std::optional<std::uint64_t> learnSeed;
  // learn --key: the key sending practice reads, as given.
  std::optional<std::string> keyInput;
};

// args[0] is the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// $XDG_DATA_HOME/morse-trainer, else ~/.local/share/morse-trainer; empty when
// neither variable gives an absolute path. Arguments are the variables'
// values, null when unset.
std::filesystem::path UserFolderPath(const char* xdgDataHome, const char* home);

// Creates the folder on first use and copies the help text and the sample
// practice files into it from dataDir; a folder that exists is left as it
// is. Throws std::filesystem::filesystem_error when it cannot be created.
void PrepareUserFolder(const std::filesystem::path& folder, const std::filesystem::path& dataDir);

// The installed data folder: next to the executable (bin/../share/...)
// first, so a package unpacked anywhere finds its own files, then the folder
// of the install prefix. The first that holds the help text wins; compiled
// is the answer when none does.
std::filesystem::path FindDataDir(const std::filesystem::path& executable,
                                  const std::filesystem::path& compiled);

}  // namespace trainer
