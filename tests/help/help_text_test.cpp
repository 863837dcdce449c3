// The shipped help text must fit the screen places it is shown in: a section
// that runs too long would print over the rows the service uses next.

#include "core/help_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text_items.h"
#include "support/harness.h"

namespace {

using core::HelpSection;

struct Place {
  HelpSection section;
  int startRow;
  int lastRow;  // the last row the section may use
};

// Where each section is shown, and the row the calling screen needs next.
constexpr Place kPlaces[] = {
    {HelpSection::kCanadianTest, 6, 13},  // the settings line is on row 15
    {HelpSection::kQuickKeys, 6, 22},
    {HelpSection::kChangesForThisTest, 20, 21},  // the test set-up question above the name entry
    {HelpSection::kPracticeFamilies, 5, 10},     // the group list starts on row 11
    {HelpSection::kTypeYourGroup, 10, 12},       // typed group lines start on row 13
    {HelpSection::kSingleSymbols, 17, 21},
    {HelpSection::kGroupSize, 7, 10},
    {HelpSection::kGroupCheck, 10, 14},
    {HelpSection::kSpacedGroupCheck, 10, 14},
    {HelpSection::kReceivingTests, 5, 22},
    {HelpSection::kCalibration, 15, 22},
    {HelpSection::kWelcome, 5, 22},
    {HelpSection::kGettingStarted, 5, 22},
    {HelpSection::kSpeed, 6, 22},
    {HelpSection::kFileService, 5, 22},
    {HelpSection::kEditor, 5, 22},
    {HelpSection::kSetup, 5, 22},
    {HelpSection::kTypeAndListen, 6, 22},
    {HelpSection::kLearning, 5, 22},
    {HelpSection::kCopyingBehind, 5, 22},
    {HelpSection::kPlainLanguage, 5, 22},
    {HelpSection::kGroupPractice, 5, 22},
    {HelpSection::kLongTest, 6, 22},
    {HelpSection::kLongTestNotice, 6, 19},  // "Twice" on row 21
    {HelpSection::kTestNotice, 6, 19},
    {HelpSection::kRandomGroupTest, 6, 13},
};

TEST(HelpText, EverySectionExistsAndFitsItsRows) {
  for (const Place& place : kPlaces) {
    testing_support::Harness h;
    const int number = static_cast<int>(place.section);
    int row = place.startRow;
    core::ShowHelpSection(h.app, place.section, row);
    EXPECT_GT(row, place.startRow) << "section " << number << " printed nothing";
    EXPECT_LE(row - 1, place.lastRow) << "section " << number << " runs to row " << row - 1;
  }
}

TEST(HelpText, GroupAnswerColumnStaysFreeInTheGroupCheckHelp) {
  // The first key of a group answer is echoed at row 10, column 68.
  for (const HelpSection section : {HelpSection::kGroupCheck, HelpSection::kSpacedGroupCheck}) {
    testing_support::Harness h;
    int row = 10;
    core::ShowHelpSection(h.app, section, row);
    EXPECT_EQ(h.Text(10, 68, 80), std::string(13, ' ')) << "section " << static_cast<int>(section);
  }
}

TEST(HelpText, SpacedGroupHelpDoesNotAskForTheSpacesTheCheckAddsItself) {
  // The check spaces the answer out itself: typed spaces would shift every
  // symbol after the first and score a perfect copy as half wrong.
  testing_support::Harness h;
  int row = 10;
  core::ShowHelpSection(h.app, HelpSection::kSpacedGroupCheck, row);
  std::string text;
  for (int r = 10; r < row; ++r) text += h.RowText(r) + "\n";
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text.find("type a space"), std::string::npos) << text;
  EXPECT_NE(text.find("put in for you"), std::string::npos) << text;
}

TEST(HelpText, EveryLineOfTheShippedFileShowsAsOneRow) {
  // A comma splits an unquoted line into two items: the second would show on
  // a row of its own, without its first four characters.
  testing_support::Harness h;
  std::ifstream in(h.app.dataDir / "MORSECOM.TXT", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  int number = 0;
  for (const std::string& line : platform::SplitLines(bytes.str())) {
    ++number;
    platform::ItemReader reader(line);
    reader.Next();
    EXPECT_TRUE(reader.AtEnd()) << "line " << number << ": " << line;
  }
}

}  // namespace
