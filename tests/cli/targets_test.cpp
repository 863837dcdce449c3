// What render and send may write over, how a signal ends them, and how they
// read the settings file: the files around a command, not its sound.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/interrupt.h"
#include "cli/render.h"
#include "support/peak_memory.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using Folder = support::ScratchFolder;

// Truncates and writes in binary mode, so CR LF bytes reach the file unchanged.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Reads the whole file as bytes; a missing file gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A class test of 2 groups with seed 3 writes both an audio output and a key file, which is what
// lets the tests plant a bad name for either one.
cli::MorseOptions ClassTest(const fs::path& output, const fs::path& key) {
  cli::MorseOptions options;
  options.groups = 2;
  options.seed = 3;
  options.output = output;
  options.keyFile = key;
  return options;
}

// Planted names a command must not write over, and two names for one file:
// refused in one line before anything is written, and what was there stays.
TEST(RenderTargets, SpecialFilesAndOneFileForBothAreRefusedBeforeAnythingIsWritten) {
  // plant prepares the folder before the run; says is a fragment that must appear in the single
  // error line.
  struct Case {
    const char* name;
    std::function<void(const Folder&)> plant;
    const char* output;
    const char* key;
    const char* says;
  };
  const Case cases[] = {
      {"key is a named pipe", [](const Folder& f) { ::mkfifo((f / "k.txt").c_str(), 0600); }, "o.wav",
       "k.txt", "k.txt: it is not a regular file"},
      {"output is a named pipe", [](const Folder& f) { ::mkfifo((f / "o.wav").c_str(), 0600); }, "o.wav",
       "k.txt", "o.wav: it is not a regular file"},
      {"key is a folder", [](const Folder& f) { fs::create_directory(f / "k.txt"); }, "o.wav", "k.txt",
       "k.txt: it is a folder"},
      {"output is a folder", [](const Folder& f) { fs::create_directory(f / "o.wav"); }, "o.wav", "k.txt",
       "o.wav: it is a folder"},
      {"key links to a device", [](const Folder& f) { fs::create_symlink("/dev/null", f / "k.txt"); },
       "o.wav", "k.txt", "k.txt: it is not a regular file"},
      {"output links to a folder", [](const Folder& f) { fs::create_symlink(f.Path(), f / "o.wav"); },
       "o.wav", "k.txt", "o.wav: it is a folder"},
      {"key links to nothing", [](const Folder& f) { fs::create_symlink(f / "gone", f / "k.txt"); }, "o.wav",
       "k.txt", "k.txt: it is a link to nothing"},
      {"the same name twice", [](const Folder&) {}, "x.wav", "x.wav", "-o and --key name the same file"},
      {"the same name by another path", [](const Folder& f) { fs::create_directory(f / "sub"); }, "x.wav",
       "sub/../x.wav", "-o and --key name the same file"},
      {"the same file by a hard link",
       [](const Folder& f) {
         Write(f / "x.wav", "old");
         fs::create_hard_link(f / "x.wav", f / "k.txt");
       },
       "x.wav", "k.txt", "-o and --key name the same file"},
      {"the key a symlink to the output",
       [](const Folder& f) {
         Write(f / "x.wav", "old");
         fs::create_symlink(f / "x.wav", f / "k.txt");
       },
       "x.wav", "k.txt", "-o and --key name the same file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    c.plant(folder);
    // Comparing the names before and after shows that a refusal leaves no new file, leftover or
    // partial output behind.
    const std::vector<std::string> before = folder.Names();
    std::ostringstream err;
    EXPECT_EQ(cli::RunRender(ClassTest(folder / c.output, folder / c.key), folder.Path(), err),
              cli::kExitBadUse);
    const std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(folder.Names(), before);
    struct stat info {};
    // lstat does not follow a link, so only a key that is itself a regular file (the hard-link
    // case) is checked to still hold "old".
    if (::lstat((folder / c.key).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      EXPECT_EQ(Read(folder / c.key), "old");
    }
  }
}

TEST(RenderTargets, ARegularFileOrALinkToOneIsReplaced) {
  Folder folder;
  Write(folder / "old.wav", "old");
  Write(folder / "elsewhere.txt", "kept");
  // k.txt is a link to another file, whose content must survive the run.
  fs::create_symlink(folder / "elsewhere.txt", folder / "k.txt");
  std::ostringstream err;
  ASSERT_EQ(cli::RunRender(ClassTest(folder / "old.wav", folder / "k.txt"), folder.Path(), err), cli::kExitOk)
      << err.str();
  EXPECT_NE(Read(folder / "old.wav"), "old");
  // The link itself is replaced, never written through.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "k.txt")));
  EXPECT_EQ(Read(folder / "elsewhere.txt"), "kept");
}

// Sets a file's times to `seconds` ago.
void Age(const fs::path& path, int seconds) {
  // utimes takes access and modification times; both are set to the current time minus seconds.
  timeval times[2];
  gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

TEST(RenderTargets, LeftoversOfKilledRunsAreSweptOnceAMinuteOld) {
  Folder folder;
  // The sweepable form is "." + name + ".part-" + 16 lowercase hex digits.
  const std::string suffix = ".part-0123456789abcdef";
  struct Planted {
    std::string name;
    int age;
    bool stays;
  };
  // Only entries with a leading dot, a suffix of exactly 16 lowercase hex digits and an age over a
  // minute go; at 30 seconds a file stays.
  const Planted planted[] = {
      {".lesson.flac" + suffix, 120, false},  // any name's leftover
      {".o.wav" + suffix, 120, false},
      {".o.wav.part-fedcba9876543210", 30, true},  // maybe still being written
      {".o.wav.part-0123", 120, true},             // not the suffix the program makes
      {".o.wav.part-0123456789ABCDEF", 120, true},
      {"o.wav" + suffix, 120, true},  // no leading dot
      {".morse-save-0123456789abcdef", 120, true},
  };
  for (const Planted& p : planted) {
    Write(folder / p.name, "x");
    Age(folder / p.name, p.age);
  }
  cli::MorseOptions options;
  options.text = "e";
  options.output = folder / "o.wav";
  std::ostringstream err;
  // Rendering "e" into this folder is what triggers the sweep.
  ASSERT_EQ(cli::RunRender(options, folder.Path(), err), cli::kExitOk) << err.str();
  for (const Planted& p : planted) EXPECT_EQ(fs::exists(folder / p.name), p.stays) << p.name;
}

// SIGTERM and SIGHUP end a command as Ctrl+C does: caught, so the command
// can clean up, and reported as a shell reports a signal's death.
TEST(InterruptWatch, EachSignalIsCaughtAndGivesItsExitStatus) {
  struct Case {
    int signal;
    int status;
  };
  // Each status is 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143 and SIGHUP
  // 1 gives 129.
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    // A fresh watch per case starts uninterrupted; it must be alive while raising, since the
    // default action would end the test.
    cli::InterruptWatch watch;
    EXPECT_FALSE(watch.Interrupted());
    std::raise(c.signal);  // the default action would end the test
    EXPECT_TRUE(watch.Interrupted()) << c.signal;
    EXPECT_EQ(watch.ExitStatus(), c.status);
  }
}

// SIGTERM raised after SIGHUP does not change the status: it stays 129.
TEST(InterruptWatch, TheFirstSignalDecides) {
  cli::InterruptWatch watch;
  std::raise(SIGHUP);
  std::raise(SIGTERM);
  EXPECT_TRUE(watch.Interrupted());
  EXPECT_EQ(watch.ExitStatus(), 129);
}

// Settings content with CR LF line ends for which SetupFor gives a 700 Hz tone; the cases expect
// 550 Hz whenever the file is not read.
constexpr const char* kSettings = " 12  700  0 COL\r\n 142  21.79577 OFF\r\n";

// MORSE.DTA is read as the trainer reads it: only a regular file inside
// the folder; anything else gives the defaults, without hanging on a pipe or
// reading a device without end.
TEST(RenderSettings, OnlyARegularFileInTheFolderIsRead) {
  struct Case {
    const char* name;
    std::function<void(const Folder& folder, const Folder& outside)> plant;
    double toneHz;
  };
  const Case cases[] = {
      {"a file", [](const Folder& f, const Folder&) { Write(f / "MORSE.DTA", kSettings); }, 700},
      {"a file in lower case", [](const Folder& f, const Folder&) { Write(f / "morse.dta", kSettings); },
       700},
      {"a named pipe", [](const Folder& f, const Folder&) { ::mkfifo((f / "MORSE.DTA").c_str(), 0600); },
       550},
      {"a link to the zero device",
       [](const Folder& f, const Folder&) { fs::create_symlink("/dev/zero", f / "MORSE.DTA"); }, 550},
      {"a link out of the folder",
       [](const Folder& f, const Folder& outside) {
         Write(outside / "MORSE.DTA", kSettings);
         fs::create_symlink(outside / "MORSE.DTA", f / "MORSE.DTA");
       },
       550},
      {"a folder", [](const Folder& f, const Folder&) { fs::create_directory(f / "MORSE.DTA"); }, 550},
  };
  for (const Case& c : cases) {
    Folder folder;
    Folder outside;
    c.plant(folder, outside);
    cli::MorseOptions options;
    options.text = "e";
    // Only toneHz is compared; 700 shows the planted settings were read and 550 that the defaults
    // were used.
    EXPECT_EQ(cli::SetupFor(options, folder.Path()).toneHz, c.toneHz) << c.name;
  }
}

TEST(RenderSettings, ALargeSettingsFileIsReadWithinBoundedMemory) {
  // 4 << 20 is 4,194,304 line feeds placed after the settings lines.
  constexpr std::size_t kLineFeeds = std::size_t{4} << 20;
  Folder folder;
  Write(folder / "MORSE.DTA", kSettings + std::string(kLineFeeds, '\n'));
  cli::MorseOptions options;
  options.text = "e";
  // The peak memory while reading must stay within a limit derived from the file's size; where
  // peak memory cannot be measured, the test is skipped.
  const testing_support::PeakMemory peak = testing_support::MeasurePeakMemory(
      [&] { cli::SetupFor(options, folder.Path()); }, testing_support::FileMemoryLimit(kLineFeeds));
  if (!peak.measured) GTEST_SKIP() << peak.why;
  EXPECT_TRUE(peak.withinLimit) << peak.why << ": " << peak.bytes << " bytes";
  // Millions of trailing blank lines do not stop the settings at the top from being read.
  EXPECT_EQ(cli::SetupFor(options, folder.Path()).toneHz, 700);
}

}  // namespace
