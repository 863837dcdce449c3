/*
 * Shows the Help menu's topics and the closing screen. Each Topic indexes one entry of a fixed
 * table holding a banner title, its row and up to four pages. ShowTopic draws each page's help
 * section from its row, waits on that page's message, then clears the text rows. If the help file
 * is not found, one notice replaces all the pages. QuitScreen clears the whole screen, prints the
 * closing lines and ends the program by throwing ProgramExit.
 */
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

using core::HelpSection;
using core::Message;

struct Page {
  HelpSection section;
  int row;
  Message message;
};

// Only the first pageCount of the four slots are shown; unused slots stay value-initialised.
struct TopicPages {
  std::string_view title;
  int bannerRow;
  std::array<Page, 4> pages;
  int pageCount;
};

// In the order of Topic.
const std::array<TopicPages, 8> kTopics = {{
    {"+++++ Help - General - Getting Started +++++",
     4,
     {{{HelpSection::kWelcome, 5, Message::kMoreToCome},
       {HelpSection::kGettingStarted, 5, Message::kMoreToCome},
       {HelpSection::kSpeed, 6, Message::kMoreToCome},
       {HelpSection::kQuickKeys, 6, Message::kPressAnyKey}}},
     4},
    {"+++++ Help - Learning - some suggestions +++++",
     4,
     {{{HelpSection::kLearning, 5, Message::kMoreToCome},
       {HelpSection::kCopyingBehind, 5, Message::kSignOff}}},
     2},
    {"+++++ Help - Setup +++++", 4, {{{HelpSection::kSetup, 5, Message::kPressAnyKey}}}, 1},
    {"+++++ Help - Type and Listen +++++", 4, {{{HelpSection::kTypeAndListen, 6, Message::kPressAnyKey}}}, 1},
    {"+++++ Help - Group Practice +++++", 4, {{{HelpSection::kGroupPractice, 5, Message::kPressAnyKey}}}, 1},
    {"+++++ Help - Plain Language +++++", 4, {{{HelpSection::kPlainLanguage, 5, Message::kPressAnyKey}}}, 1},
    {"+++++ Help - File Service +++++",
     4,
     {{{HelpSection::kFileService, 5, Message::kMoreToCome},
       {HelpSection::kEditor, 5, Message::kPressAnyKey}}},
     2},
    {"+++++ Help - Exams and Tests +++++",
     3,
     {{{HelpSection::kReceivingTests, 5, Message::kPressAnyKey}}},
     1},
}};
// This check ties the table size to kExams's value, so ShowTopic's indexing stays in range while
// kExams is the last topic.
static_assert(kTopics.size() == static_cast<std::size_t>(Topic::kExams) + 1, "one entry per topic");

}  // namespace

void QuitScreen(core::App& app) {
  app.screen.ResetPrintArea();
  app.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlack);
  app.screen.Cls();
  core::PrintAt(app, 10, 18, kThankYou);
  core::PrintAt(app, 11, 19, kPostalAddress);
  core::PrintAt(app, 13, 31, kEmailAddress);
  // Ending by a throw unwinds to whatever catches ProgramExit instead of returning to the menu.
  throw core::ProgramExit{0};
}

void ShowTopic(core::App& app, Topic topic) {
  // Indexing by the enum's value needs the table to stay in Topic's order.
  const TopicPages& shown = kTopics[static_cast<std::size_t>(topic)];
  core::ClearRows(app, 3, 23);
  core::ShowBanner(app, shown.title, shown.bannerRow);
  // Blank pages would look like a fault of the program: say what is missing.
  if (!core::HelpFileFound(app)) {
    core::ShowHelpFileMissing(app, 6);
    core::ShowMessage(app, Message::kPressAnyKey);
    core::ClearRows(app, 5, 22);
    return;
  }
  for (int p = 0; p < shown.pageCount; ++p) {
    const Page& page = shown.pages[static_cast<std::size_t>(p)];
    int row = page.row;
    core::ShowHelpSection(app, page.section, row);
    core::ShowMessage(app, page.message);
    // Rows 5 to 22 are cleared after every page, the last one included, and the banner row is
    // kept.
    core::ClearRows(app, 5, 22);
  }
}

}  // namespace help
