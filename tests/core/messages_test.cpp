#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/screen_layout.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;

const std::string kTail = "ress <ANY KEY> to continue . . . ";

TEST(MessageText, CatalogueReadsAsOneSentenceWithTheSharedTail) {
  const std::pair<std::string, std::string> cases[] = {
      {"", " P" + kTail},
      {"More", " More to come. P" + kTail},
      {"B", " Bad Filename. P" + kTail},
      {"Bl", " Filename is blank, p" + kTail},
      {"73", " 73 ES TNX DE QQ0QQQ/MM          P" + kTail},
      {"8", " More than 8 characters, p" + kTail},
      {"D", " You tried to read a directory "},
      {"F", " File not found, p" + kTail},
      {"I", " Illegal Function Call, p" + kTail},
      {"L", " Filename must begin with a letter "},
      {"M", " Disk I/O error, possibly bad disk media "},
      {"N", " File not found, p" + kTail},
      {"O", " Oddball character, p" + kTail},
      {"Q", " QuickKeys to come. P" + kTail},
      {"R", " Ready to go? P" + kTail},
      {"more", "more"},
      {" Any text of my own ", " Any text of my own "},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(core::MessageText(code), text) << code;
  // The longest message still fits on row 25 from column 10.
  EXPECT_EQ(core::MessageText("73").size(), 67u);
}

TEST(ShowMessage, ShowsOnRowTwentyFiveClearsTheRowsAboveAndConsumesOneKey) {
  Harness h;
  core::PrintAt(h.app, 23, 1, "something on 23");
  core::PrintAt(h.app, 24, 1, "something on 24");
  h.Type("xy");
  EXPECT_TRUE(h.Run([&] { core::ShowMessage(h.app, ""); }));
  EXPECT_EQ(h.RowText(23), std::string(80, ' '));
  EXPECT_EQ(h.RowText(24), std::string(80, ' '));
  EXPECT_EQ(h.Text(25, 10, 44), " P" + kTail);
  EXPECT_EQ(h.Fore(25, 10), 15);
  EXPECT_EQ(h.Back(25, 1), 3);
  EXPECT_EQ(h.keyboard.Pending(), 1u);
  EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey);
  EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue);
}

TEST(ShowMessage, WaitsForAKey) {
  Harness h;
  EXPECT_FALSE(h.Run([&] { core::ShowMessage(h.app, "More"); }));
  EXPECT_EQ(h.Text(25, 10, 25), " More to come. P");
}

TEST(ValidateFileName, AcceptsClosesUpOrRefusesWithItsMessage) {
  struct Case {
    std::string name;
    std::string after;
    core::ErrorState state;
    std::string message;  // the head shown on row 25, empty when none
  };
  const Case cases[] = {
      {"abc", "ABC", core::ErrorState::kNone, ""},
      {"Lesson12", "LESSON12", core::ErrorState::kNone, ""},
      {"a b c", "ABC", core::ErrorState::kNone, ""},
      {"12345678", "12345678", core::ErrorState::kNone, ""},
      {std::string("ab\0c", 4), "ABC", core::ErrorState::kNone, ""},
      {"", "", core::ErrorState::kNameRefused, " Filename is blank, p"},
      {"        ", "", core::ErrorState::kNameRefused, " Filename is blank, p"},
      {"abcdefghi", "abcdefghi", core::ErrorState::kNameRefused,
       " More than 8 characters, p"},  // refused before upper-casing
      {"ABCD EFGH", "ABCD EFGH", core::ErrorState::kNameRefused,
       " More than 8 characters, p"},  // length counts the blank
      {"my-file", "MY-FILE", core::ErrorState::kNameRefused, " Oddball character, p"},
      {"a.b", "A.B", core::ErrorState::kNameRefused, " Oddball character, p"},
      {"na\xefve", "NA\xefVE", core::ErrorState::kNameRefused, " Oddball character, p"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.app.errorState = core::ErrorState::kNotFound;
    std::string name = c.name;
    h.Type("k");
    EXPECT_TRUE(h.Run([&] { core::ValidateFileName(h.app, name); }));
    EXPECT_EQ(name, c.after) << c.name;
    EXPECT_EQ(h.app.errorState, c.state) << c.name;
    if (c.message.empty()) {
      EXPECT_EQ(h.keyboard.Pending(), 1u) << c.name;  // no message waited for a key
      EXPECT_EQ(h.RowText(25), std::string(80, ' ')) << c.name;
    } else {
      EXPECT_EQ(h.keyboard.Pending(), 0u) << c.name;
      EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.message.size())), c.message) << c.name;
    }
  }
}

}  // namespace
