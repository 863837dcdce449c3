#include "help/help.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/text_items.h"
#include "shell/error_trap.h"
#include "shell/messages.h"
#include "shell/screen_layout.h"

namespace help {
namespace {

constexpr std::string_view kHelpFile = "MORSECOM.TXT";
constexpr std::string_view kMarker = "+++++";
// The first four characters of every text item are never shown.
constexpr std::size_t kHiddenPrefix = 4;
// Help text never runs into the message and prompt rows.
constexpr int kLastHelpRow = 22;

constexpr std::string_view kThankYou = "Thank you for using Quorvel SoftWare";
constexpr std::string_view kPostalAddress = "Quorvel Software, 12 Harbour Road, Port Elm";
constexpr std::string_view kEmailAddress = "qq0qqq@example.org";

// The working directory's copy first, then the installed one.
bool ReadHelpFile(shell::App& app, std::string& bytes) {
  if (app.files.ReadFile(kHelpFile, bytes) == 0) return true;
  std::ifstream in(app.dataDir / std::string(kHelpFile), std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  bytes = text.str();
  return true;
}

struct Page {
  int section;
  int row;
  std::string_view message;
};

struct Topic {
  std::string_view title;
  int bannerRow;
  std::array<Page, 4> pages;
  int pageCount;
};

const std::array<Topic, 8> kTopics = {{
    {"+++++ Help - General - Getting Started +++++",
     4,
     {{{18, 5, "More"}, {19, 5, "More"}, {20, 6, "More"}, {4, 6, ""}}},
     4},
    {"+++++ Help - Learning - some suggestions +++++", 4, {{{25, 5, "More"}, {26, 5, "73"}}}, 2},
    {"+++++ Help - Setup +++++", 4, {{{23, 5, ""}}}, 1},
    {"+++++ Help - Type and Listen +++++", 4, {{{24, 6, ""}}}, 1},
    {"+++++ Help - Group Practice +++++", 4, {{{28, 5, ""}}}, 1},
    {"+++++ Help - Plain Language +++++", 4, {{{27, 5, ""}}}, 1},
    {"+++++ Help - File Service +++++", 4, {{{21, 5, "More"}, {22, 5, ""}}}, 2},
    {"+++++ Help - Exams and Tests +++++", 3, {{{15, 5, ""}}}, 1},
}};

[[noreturn]] void QuitScreen(shell::App& app) {
  app.screen.ResetPrintArea();
  app.screen.SetColour(7, 0);
  app.screen.Cls();
  shell::PrintAt(app, 10, 18, kThankYou);
  shell::PrintAt(app, 11, 19, kPostalAddress);
  shell::PrintAt(app, 13, 31, kEmailAddress);
  throw shell::ProgramExit{0};
}

}  // namespace

void ShowHelpSection(shell::App& app, std::string_view first, std::string_view last, int& row) {
  std::string bytes;
  if (!ReadHelpFile(app, bytes)) return;
  const std::string startMarker = std::string(kMarker) + std::string(first);
  const std::string endMarker = std::string(kMarker) + std::string(last);
  int found = 0;
  platform::ItemReader reader(bytes);
  while (!reader.AtEnd()) {
    const std::string item = reader.Next();
    if (item == startMarker) found = 1;
    if (item == endMarker) break;
    if (found != 0) ++found;
    if (found < 3) continue;
    if (row < 1 || row > kLastHelpRow) continue;  // a section too long for its screen is cut, not scrolled
    shell::SetNormalColours(app);
    app.screen.Locate(row, 1);
    if (item.size() > kHiddenPrefix) {
      const std::string_view shown = std::string_view(item).substr(kHiddenPrefix);
      app.screen.Print(shown.substr(0, static_cast<std::size_t>(app.screen.Cols())));
    }
    ++row;
  }
  shell::SetNormalColours(app);
}

void HelpMenu(shell::App& app, int entry) {
  if (entry == 9) QuitScreen(app);
  if (entry < 1 || entry > 8) return;
  const Topic& topic = kTopics[static_cast<std::size_t>(entry - 1)];
  shell::ClearRows(app, 3, 23);
  shell::ShowBanner(app, topic.title, topic.bannerRow);
  for (int p = 0; p < topic.pageCount; ++p) {
    const Page& page = topic.pages[static_cast<std::size_t>(p)];
    int row = page.row;
    ShowHelpSection(app, std::to_string(page.section), std::to_string(page.section + 1), row);
    shell::ShowMessage(app, page.message);
    shell::ClearRows(app, 5, 22);
  }
}

}  // namespace help
