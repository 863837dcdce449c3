#include "core/help_text.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/screen_layout.h"
#include "platform/text_items.h"
#include "platform/utf8_text.h"

namespace core {
namespace {

constexpr std::string_view kHelpFile = "MORSECOM.TXT";
constexpr std::string_view kMarker = "+++++";
// The first four characters of every text item are never shown.
constexpr std::size_t kHiddenPrefix = 4;
// Help text never runs into the message and prompt rows.
constexpr int kLastHelpRow = 22;

// The working directory's copy first, then the installed one.
bool ReadHelpFile(core::App& app, std::string& bytes) {
  if (auto read = app.files.ReadFile(kHelpFile); read.Ok()) {
    bytes = std::move(read.value);
    return true;
  }
  std::ifstream in(app.dataDir / std::string(kHelpFile), std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  bytes = text.str();
  return true;
}

// A folder as one screen row shows it: in the PC character set, and cut at
// the front when it is too long, since its last names say the most.
std::string FolderShown(const std::filesystem::path& folder, std::size_t width) {
  std::string shown = platform::Utf8ToCp437(folder.empty() ? std::string("(none)") : folder.string());
  if (shown.size() > width) shown = "..." + shown.substr(shown.size() - (width - 3));
  return shown;
}

}  // namespace

bool HelpFileFound(core::App& app) {
  std::string bytes;
  return ReadHelpFile(app, bytes);
}

void ShowHelpFileMissing(core::App& app, int row) {
  constexpr std::string_view kIndent = "   ";
  const std::size_t width = static_cast<std::size_t>(app.screen.Cols()) - kIndent.size();
  SetNormalColours(app);
  PrintAt(app, row, 1,
          "There is no help text: " + std::string(kHelpFile) + " is in neither of these folders:");
  PrintAt(app, row + 1, 1, std::string(kIndent) + FolderShown(app.files.Root(), width));
  PrintAt(app, row + 2, 1, std::string(kIndent) + FolderShown(app.dataDir, width));
}

void ShowHelpSection(core::App& app, HelpSection section, int& row) {
  std::string bytes;
  if (!ReadHelpFile(app, bytes)) return;
  const int number = static_cast<int>(section);
  const std::string startMarker = std::string(kMarker) + std::to_string(number);
  const std::string endMarker = std::string(kMarker) + std::to_string(number + 1);
  int found = 0;
  platform::ItemReader reader(bytes);
  while (!reader.AtEnd()) {
    const std::string item = reader.Next();
    if (item == startMarker) found = 1;
    if (item == endMarker) break;
    if (found != 0) ++found;
    if (found < 3) continue;
    if (row < 1 || row > kLastHelpRow) continue;  // a section too long for its screen is cut, not scrolled
    SetNormalColours(app);
    app.screen.Locate(row, 1);
    if (item.size() > kHiddenPrefix) {
      const std::string_view shown = std::string_view(item).substr(kHiddenPrefix);
      app.screen.Print(shown.substr(0, static_cast<std::size_t>(app.screen.Cols())));
    }
    ++row;
  }
  SetNormalColours(app);
}

}  // namespace core
