#include "help/help.h"

#include <array>
#include <string>

#include "core/error_trap.h"
#include "core/help_text.h"
#include "core/messages.h"
#include "core/screen_layout.h"

namespace help {
namespace {

constexpr std::string_view kThankYou = "Thank you for using Quorvel SoftWare";
constexpr std::string_view kPostalAddress = "Quorvel Software, 12 Harbour Road, Port Elm";
constexpr std::string_view kEmailAddress = "qq0qqq@example.org";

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

[[noreturn]] void QuitScreen(core::App& app) {
  app.screen.ResetPrintArea();
  app.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlack);
  app.screen.Cls();
  core::PrintAt(app, 10, 18, kThankYou);
  core::PrintAt(app, 11, 19, kPostalAddress);
  core::PrintAt(app, 13, 31, kEmailAddress);
  throw core::ProgramExit{0};
}

}  // namespace

void HelpMenu(core::App& app, int entry) {
  if (entry == 9) QuitScreen(app);
  if (entry < 1 || entry > 8) return;
  const Topic& topic = kTopics[static_cast<std::size_t>(entry - 1)];
  core::ClearRows(app, 3, 23);
  core::ShowBanner(app, topic.title, topic.bannerRow);
  for (int p = 0; p < topic.pageCount; ++p) {
    const Page& page = topic.pages[static_cast<std::size_t>(p)];
    int row = page.row;
    core::ShowHelpSection(app, std::to_string(page.section), std::to_string(page.section + 1), row);
    core::ShowMessage(app, page.message);
    core::ClearRows(app, 5, 22);
  }
}

}  // namespace help
