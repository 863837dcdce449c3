#pragma once
// All state the trainer's services share, and the devices they work through.
//
// Routines are free functions taking App&; a test builds a fresh App on fake
// devices. Nothing else is global.

#include <filesystem>
#include <string>

#include "core/colours.h"
#include "core/progress_log.h"
#include "core/settings.h"
#include "core/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/text_screen.h"

namespace core {

struct Devices {
  platform::TextScreen& screen;
  platform::Keyboard& keyboard;
  platform::Sound& sound;
  platform::Clock& clock;
  platform::Random& random;
  platform::FileSystem& files;
  platform::Printer& printer;
  // Where the installed help-text file lives, used when the working
  // directory has none.
  std::filesystem::path dataDir;
};

// How much work hashing an examiner's password takes. The program always
// uses kInteractive (Argon2id at libsodium's interactive limits); kCheap (its
// minimum limits) lets tests and fuzzing hash many passwords quickly. A hash
// made at one cost is only matched at the same cost.
enum class PasswordHashCost { kInteractive, kCheap };

struct App {
  explicit App(const Devices& devices)
      : screen(devices.screen),
        keyboard(devices.keyboard),
        sound(devices.sound),
        clock(devices.clock),
        random(devices.random),
        files(devices.files),
        printer(devices.printer),
        dataDir(devices.dataDir) {}

  platform::TextScreen& screen;
  platform::Keyboard& keyboard;
  platform::Sound& sound;
  platform::Clock& clock;
  platform::Random& random;
  platform::FileSystem& files;
  platform::Printer& printer;
  std::filesystem::path dataDir;

  // Shell: tables, colours.
  Tables tables;
  ColourScheme colours;

  // Setup: the settings (a pass's timing is worked out from them).
  core::Settings settings;

  // The candidate of the last test named or reviewed. A test from a file
  // asks no name, so its result goes under this one.
  std::string candidateName;

  // The student's statistics: every judged pass goes there when set. Not
  // owned; the store opens its file at the first session it keeps.
  ProgressLog* progress = nullptr;
  // A failure to keep a session was told on the message row, and is not
  // told again until a session is kept.
  bool progressFailureTold = false;

  // Examiner lock, in memory only: every start of the program is open.
  std::string examinerName;
  bool systemSecured = false;
  std::string securingPassword;
  PasswordHashCost passwordHashCost = PasswordHashCost::kInteractive;
};

}  // namespace core
