#pragma once
// A whole App on fake devices, in a temporary working directory.
//
//   Harness h;
//   h.Type("A").Press(keys::kEnter);
//   h.Run([&] { practice::TypeAndListen(h.app); });   // until the keys run dry
//   EXPECT_EQ(h.RowText(12).substr(9, 1), "A");

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text_screen.h"
#include "support/fakes.h"

namespace platform {
// Failure messages show a colour by its number.
inline void PrintTo(Colour colour, std::ostream* os) { *os << static_cast<int>(colour); }
}  // namespace platform

namespace testing_support {

// One entry of a key script: a named key, or text typed one key per
// character, so a table of keys can mix both ({"t", "gone", keys::kEnter}).
struct Keystrokes {
  Keystrokes(platform::Key key) : keys{key} {}
  Keystrokes(std::string_view text) {
    for (char c : text) keys.emplace_back(c);
  }
  Keystrokes(const char* text) : Keystrokes(std::string_view(text)) {}
  Keystrokes(const std::string& text) : Keystrokes(std::string_view(text)) {}

  std::vector<platform::Key> keys;
};

// The keys' bytes, for failure messages.
inline std::ostream& operator<<(std::ostream& os, const Keystrokes& keys) {
  for (const platform::Key key : keys.keys) os << key.Text();
  return os;
}

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Keys: every character of text as one key; a named key (platform::keys)
  // or text, as often as asked.
  Harness& Type(std::string_view text);
  Harness& Press(const Keystrokes& keys, int times = 1);
  // Keys due at a fake-clock time in seconds (for keys pressed while a tone sounds).
  Harness& PressAt(double seconds, const Keystrokes& keys);

  // Runs a routine until it returns or the scripted keys run dry. Returns
  // true when it returned by itself.
  bool Run(const std::function<void()>& routine);

  // The screen.
  std::string RowText(int row) const { return screen.RowText(row); }
  // Characters row, columns first..last (1-based, inclusive).
  std::string Text(int row, int first, int last) const;
  platform::Cell CellAt(int row, int col) const { return screen.CellAt(row, col); }
  int Fore(int row, int col) const { return platform::AttrFore(CellAt(row, col).attr); }
  int Back(int row, int col) const { return platform::AttrBack(CellAt(row, col).attr); }
  // The whole screen as 25 lines, for failure messages.
  std::string Dump() const;

  // Files in the working directory.
  std::filesystem::path Dir() const { return workDir; }
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

  // First, so that the files below are made in it.
  std::filesystem::path workDir;
  platform::TextScreen screen;
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  RecordingSound sound{clock};
  CapturePrinter printer;
  platform::Random random{12345};
  platform::FileSystem files;
  MemoryProgressLog progress;
  core::App app;
};

}  // namespace testing_support
