#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <system_error>

#include "core/screen_layout.h"

namespace trainer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "morse-trainer";
constexpr std::string_view kHelpFile = "MORSECOM.TXT";
constexpr std::string_view kHelp =
    "Usage: morse-trainer [-C DIR | --user-folder]\n"
    "       morse-trainer --help | --version\n"
    "\n"
    "A full-screen Morse code trainer and receiving-test program for a terminal of\n"
    "at least 80 x 25. Settings, practice files and results are kept in the folder\n"
    "it works in: the current one unless an option names another.\n"
    "\n"
    "  -C DIR         work in the folder DIR\n"
    "  --user-folder  work in $XDG_DATA_HOME/morse-trainer (by default\n"
    "                 ~/.local/share/morse-trainer), created on first use with\n"
    "                 copies of the help text and the sample practice files\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when ended from the menus; 1 after an abort, or when the\n"
    "terminal cannot be used; 2 for a bad option. See morse-trainer(1).\n";

CommandLine Refuse(const std::string& why) {
  CommandLine result;
  result.action = CommandLine::Action::kRefuse;
  result.text = std::string(kProgram) + ": " + why + " (see " + std::string(kProgram) + " --help)";
  return result;
}

bool HasHelpFile(const fs::path& dir) {
  std::error_code error;
  return fs::is_regular_file(dir / kHelpFile, error);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App cli{"", std::string(kProgram)};
  cli.set_version_flag("--version", std::string(kProgram) + " " + std::string(core::ProgramVersion()),
                       "Print the version and exit");
  std::string folder;
  bool userFolder = false;
  // The help text is kHelp; the descriptions here are never shown.
  CLI::Option* folderOption = cli.add_option("-C", folder)->type_name("DIR");
  CLI::Option* userOption = cli.add_flag("--user-folder", userFolder);
  folderOption->excludes(userOption);

  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return CommandLine{CommandLine::Action::kShowText, std::string(kHelp), {}, false};
  } catch (const CLI::CallForVersion& version) {
    return CommandLine{CommandLine::Action::kShowText, std::string(version.what()) + "\n", {}, false};
  } catch (const CLI::ParseError& error) {
    return Refuse(error.what());
  }

  if (folderOption->count() > 0) {
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return Refuse("no folder \"" + folder + "\"");
  }
  return CommandLine{CommandLine::Action::kRun, {}, fs::path(folder), userFolder};
}

fs::path UserFolderPath(const char* xdgDataHome, const char* home) {
  // Relative values are ignored, as the base-directory convention asks.
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) {
    return fs::path(xdgDataHome) / kProgram;
  }
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".local/share" / kProgram;
  return {};
}

void PrepareUserFolder(const fs::path& folder, const fs::path& dataDir) {
  if (fs::is_directory(folder)) return;
  fs::create_directories(folder);
  // Missing samples are no reason to stop: the trainer runs without them and
  // still finds the installed help text.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dataDir, error)) {
    if (!entry.is_regular_file(error)) continue;
    fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::skip_existing, error);
  }
}

fs::path FindDataDir(const fs::path& executable, const fs::path& compiled) {
  if (!executable.empty()) {
    const fs::path beside = executable.parent_path().parent_path() / "share" / kProgram;
    if (HasHelpFile(beside)) return beside;
  }
  return compiled;
}

}  // namespace trainer
