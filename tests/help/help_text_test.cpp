// The shipped help text must fit the screen places it is shown in: a section
// that runs too long would print over the rows the service uses next.

#include "core/help_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/harness.h"

namespace {

struct Place {
  const char* section;
  int startRow;
  int lastRow;  // the last row the section may use
};

// Where each section is shown, and the row the calling screen needs next.
constexpr Place kPlaces[] = {
    {"2", 6, 13},                   // Canadian test introduction; settings line on row 15
    {"4", 6, 22},   {"5", 20, 21},  // test set-up question above the name entry
    {"6", 5, 10},                   // group selection; the group list starts on row 11
    {"8", 10, 12},                  // typed group lines start on row 13
    {"11", 17, 21}, {"12", 7, 10}, {"13", 10, 14}, {"14", 10, 14}, {"15", 5, 22},
    {"17", 15, 22}, {"18", 5, 22}, {"19", 5, 22},  {"20", 6, 22},  {"21", 5, 22},
    {"22", 5, 22},  {"23", 5, 22}, {"24", 6, 22},  {"25", 5, 22},  {"26", 5, 22},
    {"27", 5, 22},  {"28", 5, 22}, {"29", 6, 22},  {"30", 6, 19},  // "Twice" on row 21
    {"31", 6, 19},  {"32", 6, 13},
};

TEST(HelpText, EverySectionExistsAndFitsItsRows) {
  for (const Place& place : kPlaces) {
    testing_support::Harness h;
    const std::string next = std::to_string(std::stoi(place.section) + 1);
    int row = place.startRow;
    core::ShowHelpSection(h.app, place.section, next, row);
    EXPECT_GT(row, place.startRow) << "section " << place.section << " printed nothing";
    EXPECT_LE(row - 1, place.lastRow) << "section " << place.section << " runs to row " << row - 1;
  }
}

TEST(HelpText, GroupAnswerColumnStaysFreeInTheGroupCheckHelp) {
  // The first key of a group answer is echoed at row 10, column 68.
  for (const char* section : {"13", "14"}) {
    testing_support::Harness h;
    int row = 10;
    core::ShowHelpSection(h.app, section, std::to_string(std::stoi(section) + 1), row);
    EXPECT_EQ(h.Text(10, 68, 80), std::string(13, ' ')) << "section " << section;
  }
}

TEST(HelpText, SpacedGroupHelpDoesNotAskForTheSpacesTheCheckAddsItself) {
  // The check spaces the answer out itself: typed spaces would shift every
  // symbol after the first and score a perfect copy as half wrong.
  testing_support::Harness h;
  int row = 10;
  core::ShowHelpSection(h.app, "14", "15", row);
  std::string text;
  for (int r = 10; r < row; ++r) text += h.RowText(r) + "\n";
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text.find("type a space"), std::string::npos) << text;
  EXPECT_NE(text.find("put in for you"), std::string::npos) << text;
}

}  // namespace
