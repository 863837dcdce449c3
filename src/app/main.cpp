// Builds the real devices and runs the trainer.
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "cli/decode.h"
#include "cli/render.h"
#include "cli/send.h"
#include "core/app.h"
#include "core/error_trap.h"
#include "devices/audio.h"
#include "devices/cups_printer.h"
#include "devices/key_sources.h"
#include "devices/pulse_capture.h"
#include "devices/system_clock.h"
#include "devices/terminal.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text_screen.h"
#include "progress/stats_command.h"
#include "progress/store.h"

namespace {

std::filesystem::path DataDir() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return trainer::FindDataDir(executable, MORSE_DATA_DIR);
}

std::uint64_t Seed(platform::Clock& clock) {
  std::random_device device;
  const std::uint64_t entropy = (static_cast<std::uint64_t>(device()) << 32) | device();
  return entropy ^ static_cast<std::uint64_t>(clock.MonotonicSeconds() * 1e9);
}

void ReportFailure(const char* what) { std::fprintf(stderr, "morse-trainer: %s\n", what); }

// The devices that exist before the terminal is taken over.
struct Machine {
  platform::TextScreen& screen;
  platform::Sound& sound;
  platform::Clock& clock;
  platform::Random& random;
  platform::FileSystem& files;
  platform::Printer& printer;
  std::filesystem::path dataDir;
};

// Runs the program on the terminal; the terminal is given back before
// anything is printed to the normal screen.
int RunOnTerminal(const Machine& machine, const trainer::CommandLine& options) {
  const bool keepCursor = options.cursor;
  platform::Terminal terminal(machine.screen, keepCursor);
  machine.sound.SetBeforeWait([&terminal] { terminal.PresentIfChanged(); });
  // While the sound plays, a resize is drawn for at once; keys typed
  // meanwhile wait for the next read.
  machine.sound.SetWaitWatch(
      {.fd = terminal.ResizeFd(), .onReady = [&terminal] { terminal.HandleResize(); }});
  struct HookReset {
    platform::Sound& sound;
    ~HookReset() {
      sound.SetBeforeWait(nullptr);
      sound.SetWaitWatch({});
    }
  } hookReset{machine.sound};

  platform::TerminalKeyboard keyboard(terminal);
  core::App app(core::Devices{machine.screen, keyboard, machine.sound, machine.clock, machine.random,
                              machine.files, machine.printer, machine.dataDir});
  // Opened at the first session it keeps: a trainer only browsed leaves no file.
  progress::Store store(std::filesystem::current_path());
  app.progress = &store;
  int code = 0;
  try {
    if (options.command == trainer::CommandLine::Command::kLearn) {
      const learn::LearnOptions learnOptions{
          .seed = options.learnSeed,
          .keyInput = options.keyInput,
          .openKey =
              [&](const platform::KeyInputChoice& choice) {
                return platform::OpenKeySource(choice, machine.clock, &terminal);
              },
          // What the drill keyed shows before it waits for the key again.
          .waitForKey =
              [&terminal](int fd, double seconds) {
                terminal.PresentIfChanged();
                pollfd watched{fd, POLLIN, 0};
                poll(&watched, fd >= 0 ? 1 : 0, std::max(1, static_cast<int>(std::lround(seconds * 1000))));
              }};
      trainer::RunLearnProgram(app, store, learnOptions);
    } else {
      trainer::RunProgram(app);
    }
  } catch (const core::ProgramExit& exit) {
    code = exit.code;
  } catch (const std::exception& failure) {
    terminal.Restore();
    ReportFailure(failure.what());
    return 1;
  } catch (...) {
    terminal.Restore();
    ReportFailure("an unexpected failure ended the program");
    return 1;
  }
  terminal.Restore();
  // The last screen (the exit screen) stays in view on the normal screen.
  std::fputs(platform::ScreenAsText(machine.screen, terminal.Utf8()).c_str(), stdout);
  std::fflush(stdout);
  return code;
}

// Moves into the folder the options name, so that every file the trainer
// touches is there; false after telling why it cannot.
bool EnterFolder(const trainer::CommandLine& options, const std::filesystem::path& dataDir) {
  std::filesystem::path folder = options.folder;
  if (options.userFolder) {
    // Read before any other thread exists.
    const char* dataHome = std::getenv("XDG_DATA_HOME");  // NOLINT(concurrency-mt-unsafe)
    const char* home = std::getenv("HOME");               // NOLINT(concurrency-mt-unsafe)
    folder = trainer::UserFolderPath(dataHome, home);
    if (folder.empty()) {
      ReportFailure("--user-folder needs HOME or XDG_DATA_HOME set to an absolute path");
      return false;
    }
    try {
      trainer::PrepareUserFolder(folder, dataDir);
    } catch (const std::filesystem::filesystem_error& failure) {
      ReportFailure(
          ("cannot create the folder " + folder.string() + ": " + failure.code().message()).c_str());
      return false;
    }
  }
  if (folder.empty()) return true;
  std::error_code error;
  std::filesystem::current_path(folder, error);
  if (error) {
    ReportFailure(("cannot work in " + folder.string() + ": " + error.message()).c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const trainer::CommandLine options = trainer::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  switch (options.action) {
    case trainer::CommandLine::Action::kShowText:
      std::fputs(options.text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case trainer::CommandLine::Action::kRefuse:
      std::fprintf(stderr, "%s\n", options.text.c_str());
      return trainer::kExitBadOption;
    case trainer::CommandLine::Action::kRun: break;
  }
  const std::filesystem::path dataDir = DataDir();
  if (!EnterFolder(options, dataDir)) return 1;
  try {
    if (options.command == trainer::CommandLine::Command::kRender) {
      return cli::RunRender(options.morse, std::filesystem::current_path(), std::cerr);
    }
    if (options.command == trainer::CommandLine::Command::kDecode) {
      return cli::RunDecode(options.decode, std::cin, std::cout, std::cerr,
                            [](std::string& error) { return platform::OpenPulseCapture(error); });
    }
    if (options.command == trainer::CommandLine::Command::kStats) {
      return progress::RunStats(options.stats, std::filesystem::current_path(), progress::Today(), std::cout,
                                std::cerr);
    }
    if (options.command == trainer::CommandLine::Command::kSend) {
      const std::unique_ptr<platform::Sound> sound = platform::OpenAudio(options.sound);
      const cli::SendSound asked{.silence = options.sound.system == platform::SoundSystem::kNone,
                                 .noDevice = platform::NoDeviceReason(options.sound)};
      return cli::RunSend(options.morse, std::filesystem::current_path(), *sound, std::cerr, asked);
    }
  } catch (const std::exception& failure) {  // no descriptor left for a signal or the audio thread
    ReportFailure(failure.what());
    return 1;
  }
  if (!platform::StdioIsTerminal()) {
    ReportFailure("needs a terminal: start it in a terminal window, without redirecting its input or output");
    return 1;
  }
  try {
    platform::TextScreen screen;
    platform::SystemClock clock;
    platform::Random random{Seed(clock)};
    platform::FileSystem files{std::filesystem::current_path()};
    std::unique_ptr<platform::Printer> printer = platform::OpenPrinter();
    // Audio is opened before the terminal is taken over, so that whatever the
    // sound libraries print lands on the normal screen, not over the trainer's.
    // A chosen device that does not open leaves the trainer silent, which its
    // title screen and header say.
    std::unique_ptr<platform::Sound> sound = platform::OpenAudio(options.sound);
    return RunOnTerminal(Machine{screen, *sound, clock, random, files, *printer, dataDir}, options);
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
    return 1;
  }
}
