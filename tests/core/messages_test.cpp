/*
 * Checks the message catalogue and the routines that show messages on the bottom row. It pins each
 * message's exact text and checks that showing one clears rows 23 and 24, paints row 25 from
 * column 10 and waits for a single key. It also checks that file-name validation either closes up
 * and upper-cases a name or refuses it with its message. Each case builds a fresh Harness and
 * scripts keys with Type before Run, then reads back screen cells and the count of keys still
 * pending. Run reports false when the routine is left waiting for a key, as in WaitsForAKey.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/screen_layout.h"
#include "support/harness.h"

namespace {

using testing_support::Harness;

// The tail lacks its first letter so each message supplies it: " P" where the tail starts a
// sentence, "p" after a comma, as in " Filename is blank, p" + kTail.
const std::string kTail = "ress <ANY KEY> to continue . . . ";

using core::Message;

// Every message, each once.
TEST(MessageText, CatalogueReadsAsOneSentenceWithTheSharedTail) {
  // The three entries without kTail (directory, letter first, disk error) are whole texts, each
  // with a leading and a trailing blank.
  const std::pair<Message, std::string> cases[] = {
      {Message::kPressAnyKey, " P" + kTail},
      {Message::kMoreToCome, " More to come. P" + kTail},
      {Message::kBadFileName, " Bad Filename. P" + kTail},
      {Message::kBlankFileName, " Filename is blank, p" + kTail},
      {Message::kSignOff, " 73 ES TNX DE QQ0QQQ/MM          P" + kTail},
      {Message::kNameTooLong, " More than 8 characters, p" + kTail},
      {Message::kDirectory, " You tried to read a directory "},
      {Message::kFileNotFound, " File not found, p" + kTail},
      {Message::kIllegalFunctionCall, " Illegal Function Call, p" + kTail},
      {Message::kNameNotALetterFirst, " Filename must begin with a letter "},
      {Message::kDiskError, " Disk I/O error, possibly bad disk media "},
      {Message::kOddballCharacter, " Oddball character, p" + kTail},
      {Message::kQuickKeysToCome, " QuickKeys to come. P" + kTail},
      {Message::kReadyToGo, " Ready to go? P" + kTail},
      {Message::kFileTooLarge, " File is too large to open, p" + kTail},
  };
  for (const auto& [message, text] : cases) {
    // The enum's number is streamed on failure so the broken case can be told apart.
    EXPECT_EQ(core::MessageText(message), text) << static_cast<int>(message);
    // Every message still fits on row 25 from column 10.
    EXPECT_LE(text.size(), 71u) << text;
  }
  // The sign-off is padded with blanks to 67 characters, four under the 71 columns from column 10
  // to 80.
  EXPECT_EQ(core::MessageText(Message::kSignOff).size(), 67u);
}

TEST(ShowMessageText, ShowsACallersTextAsItIs) {
  // The text is painted exactly as given, with no tail or padding: "more" fills columns 10 to 13
  // only, and the one scripted key is read.
  for (const std::string_view text : {"more", " Any text of my own "}) {
    Harness h;
    h.Type("k");
    EXPECT_TRUE(h.Run([&] { core::ShowMessageText(h.app, text); }));
    EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(text.size())), text);
    EXPECT_EQ(h.keyboard.Pending(), 0u);
  }
}

// Row 25 is painted across its whole width (background 3 at column 1, not only under the text),
// and afterwards the current colours are back to light grey on blue.
TEST(ShowMessage, ShowsOnRowTwentyFiveClearsTheRowsAboveAndConsumesOneKey) {
  Harness h;
  core::PrintAt(h.app, 23, 1, "something on 23");
  core::PrintAt(h.app, 24, 1, "something on 24");
  // Two keys are scripted but only one is read, so one stays pending.
  h.Type("xy");
  EXPECT_TRUE(h.Run([&] { core::ShowMessage(h.app, Message::kPressAnyKey); }));
  EXPECT_EQ(h.RowText(23), std::string(80, ' '));
  EXPECT_EQ(h.RowText(24), std::string(80, ' '));
  // Column 44 is 9 plus 35, the length of " P" + kTail.
  EXPECT_EQ(h.Text(25, 10, 44), " P" + kTail);
  EXPECT_EQ(h.Fore(25, 10), 15);
  EXPECT_EQ(h.Back(25, 1), 3);
  EXPECT_EQ(h.keyboard.Pending(), 1u);
  EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey);
  EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue);
}

TEST(ShowMessage, WaitsForAKey) {
  Harness h;
  // With no key the run stops at the wait, yet the message is already drawn.
  EXPECT_FALSE(h.Run([&] { core::ShowMessage(h.app, Message::kMoreToCome); }));
  EXPECT_EQ(h.Text(25, 10, 25), " More to come. P");
}

TEST(ValidateFileName, AcceptsClosesUpOrRefusesWithItsMessage) {
  struct Case {
    std::string name;
    std::string after;
    bool refused;
    std::string message;  // the head shown on row 25, empty when none
  };
  // The length check counts blanks before they are closed up ("ABCD EFGH" is 9 long and refused)
  // and runs before upper-casing, so "abcdefghi" comes back unchanged. The character check runs
  // after upper-casing, so "my-file" comes back as "MY-FILE". The high byte in the last case
  // passes through upper-casing unchanged and is refused.
  const Case cases[] = {
      {"abc", "ABC", false, ""},
      {"Lesson12", "LESSON12", false, ""},
      {"a b c", "ABC", false, ""},
      {"12345678", "12345678", false, ""},
      {std::string("ab\0c", 4), "ABC", false, ""},
      {"", "", true, " Filename is blank, p"},
      {"        ", "", true, " Filename is blank, p"},
      {"abcdefghi", "abcdefghi", true, " More than 8 characters, p"},  // refused before upper-casing
      {"ABCD EFGH", "ABCD EFGH", true, " More than 8 characters, p"},  // length counts the blank
      {"my-file", "MY-FILE", true, " Oddball character, p"},
      {"a.b", "A.B", true, " Oddball character, p"},
      {"na\xefve", "NA\xefVE", true, " Oddball character, p"},
  };
  for (const auto& c : cases) {
    Harness h;
    // The starting values are the opposite of the expected result, so the test only passes if
    // ValidateFileName's result is actually assigned.
    core::CheckedName checked{"unchanged", !c.refused};
    h.Type("k");
    EXPECT_TRUE(h.Run([&] { checked = core::ValidateFileName(h.app, c.name); }));
    EXPECT_EQ(checked.name, c.after) << c.name;
    EXPECT_EQ(checked.refused, c.refused) << c.name;
    if (c.message.empty()) {
      // An accepted name shows nothing, so the scripted key is left unread and row 25 stays blank.
      EXPECT_EQ(h.keyboard.Pending(), 1u) << c.name;  // no message waited for a key
      EXPECT_EQ(h.RowText(25), std::string(80, ' ')) << c.name;
    } else {
      // A refusal waits on its message and reads the key.
      EXPECT_EQ(h.keyboard.Pending(), 0u) << c.name;
      EXPECT_EQ(h.Text(25, 10, 9 + static_cast<int>(c.message.size())), c.message) << c.name;
    }
  }
}

}  // namespace
