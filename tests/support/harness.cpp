/*
 * Builds a whole App on the fake devices inside a fresh temporary directory, which the harness
 * removes when it is destroyed. Tests queue keys through Type, Press and PressAt, run a routine
 * with Run until it returns or the key script ends, then read the screen, cells and files. The
 * constructor sets the tables, the colour scheme, a cheap password cost and the in-memory progress
 * log before any routine runs.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "morse-test-XXXXXX").string();
  // mkdtemp replaces the X's in the writable string buffer with the new directory's name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// Members are built in declaration order, so workDir exists before files is given it and before
// app is given the devices.
Harness::Harness()
    : workDir(MakeTempDir()),
      files(workDir),
      app(core::Devices{screen, keyboard, sound, clock, random, files, printer,
                        fs::path(MORSE_SOURCE_DATA_DIR)}) {
  core::FillTables(app.tables);
  // The "COL" scheme, as start-up leaves it.
  using platform::Colour;
  app.colours = core::ColourScheme{Colour::kLightBlue, Colour::kLightGrey, Colour::kLightBlue, Colour::kBlack,
                                   Colour::kRed,       Colour::kCyan,      Colour::kWhite,     Colour::kCyan,
                                   Colour::kYellow,    Colour::kLightBlue, Colour::kYellow};
  screen.SetColour(platform::Colour::kLightGrey, app.colours.screenBack);
  // Tests register and check many passwords; one test hashes at the
  // program's own cost.
  app.passwordHashCost = core::PasswordHashCost::kCheap;
  app.progress = &progress;
}

Harness::~Harness() {
  std::error_code ec;
  // The error_code form reports failure instead of throwing from the destructor.
  fs::remove_all(workDir, ec);
}

Harness& Harness::Type(std::string_view text) {
  // Each character becomes one key, due at once.
  for (char c : text) keyboard.Push(platform::Key(c));
  return *this;
}

Harness& Harness::Press(const Keystrokes& keys, int times) {
  // The whole sequence is repeated; a count of zero or less queues nothing.
  for (int i = 0; i < times; ++i) {
    for (const platform::Key key : keys.keys) keyboard.Push(key);
  }
  return *this;
}

Harness& Harness::PressAt(double seconds, const Keystrokes& keys) {
  // Every key of the sequence gets the same due time.
  for (const platform::Key key : keys.keys) keyboard.Push(key, seconds);
  return *this;
}

bool Harness::Run(const std::function<void()>& routine) {
  try {
    routine();
    return true;
  } catch (const KeysExhausted&) {
    return false;
  }
}

std::string Harness::Text(int row, int first, int last) const {
  // Columns 10..12 give substr(9, 3); a first column past the row's end throws std::out_of_range.
  return RowText(row).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

std::string Harness::Dump() const {
  std::string out;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", r);
    // Bars on both sides make trailing spaces visible.
    out += label + RowText(r) + "|\n";
  }
  return out;
}

void Harness::WriteFile(const std::string& name, std::string_view bytes) const {
  // Binary mode writes the bytes unchanged, with no newline translation.
  std::ofstream out(workDir / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Harness::ReadFile(const std::string& name) const {
  std::ifstream in(workDir / name, std::ios::binary);
  std::ostringstream text;
  // A missing file copies nothing, so the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

bool Harness::FileExists(const std::string& name) const { return fs::exists(workDir / name); }

}  // namespace testing_support
