/*
 * Tests FilePractice, which reads a chosen .MOR file and either sends it for listening or runs a
 * scored copy-practice pass. Each test writes the file into the Harness, queues the keys the
 * prompts will read, and runs the service. Sounds are read back with SentSymbols and the screen
 * with RowText and Text. In these tests Run gives true where the service returned and false where
 * it was left waiting for a key.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "practice/morse_script.h"
#include "practice/practice.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using practice_tests::PacedKeys;
using practice_tests::SentSymbols;
using testing_support::Harness;

// Leaving listening at its default runs the copy-practice path.
bool RunFilePractice(Harness& h, bool listening = false) {
  return h.Run([&] { practice::FilePractice(h.app, listening); });
}

// Line ends of every kind become one space and letters are sent upper-cased. A bracketed prosign
// and the double quote are each sent as a single table symbol, which SentSymbols reads as '+' and
// '\''.
TEST(FilePractice, ListeningJoinsLinesWithOneBlankInUpperCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CQ CQ\r\nde ve\r\n", "CQ CQ DE VE"},
      {"CQ [AR]\r\n\"HI\"", "CQ + 'HI'"},  // prosigns and the quotation mark as single symbols
      {"A\rB\nC", "A B C"},                // CR, LF and CR LF all end lines
  };
  for (const auto& [bytes, sent] : cases) {
    Harness h;
    h.WriteFile("LESSON1.MOR", bytes);
    PacedKeys keys(h);
    // Enter picks the file highlighted in the chooser.
    keys.Press(kEnter).Type(" ").Type("N");  // choose it, any key to start, no more practice
    EXPECT_TRUE(RunFilePractice(h, true));
    EXPECT_EQ(SentSymbols(h), sent);
  }
}

// With no key left for "Practice some more?", Run gives false. The text was still sent and shown
// at row 9 without any answers being asked for.
TEST(FilePractice, ListeningShowsItsBannerAndSendsWithoutWaiting) {
  Harness h;
  h.WriteFile("LESSON1.MOR", "EE\r\n");
  PacedKeys keys(h);
  keys.Press(kEnter).Type(" ");
  EXPECT_FALSE(RunFilePractice(h, true));
  EXPECT_NE(h.RowText(4).find("+++++ LISTEN TO A FILE +++++"), std::string::npos);
  EXPECT_EQ(h.Text(9, 10, 11), "EE");
}

// The chooser's redraw blanks row 9, where the first pass showed "EE".
TEST(FilePractice, ListeningSomeMoreListensAgain) {
  Harness h;
  h.WriteFile("LESSON1.MOR", "EE\r\n");
  PacedKeys keys(h);
  keys.Press(kEnter).Type(" ").Type("Y");  // listen, then some more: the chooser again
  EXPECT_FALSE(RunFilePractice(h, true));
  EXPECT_NE(h.RowText(4).find("+++++ LISTEN TO A FILE +++++"), std::string::npos) << h.Dump();
  EXPECT_EQ(h.Text(9, 10, 11), "  ");
}

// The same Harness serves both calls, so the second run still finds LESSON1.MOR.
TEST(FilePractice, EscapeInTheChooserEndsListeningSoPlainLanguagePractises) {
  Harness h;
  h.WriteFile("LESSON1.MOR", "EE\r\n");
  h.Press(kEsc);
  EXPECT_TRUE(RunFilePractice(h, true));

  h.Press(kEnter);  // Practice -> Plain language
  EXPECT_FALSE(RunFilePractice(h, false));
  EXPECT_NE(h.RowText(4).find("+++++ FILE PRACTICE SERVICE +++++"), std::string::npos);
  EXPECT_EQ(h.Text(7, 10, 35), "Display the text Yes / No?");
}

// The keys follow the prompts in order: choose, no display, no changes, the message, then one
// answer per sending. The wrong X makes E sound again before the right E.
TEST(FilePractice, PractiseCopiesEachSymbolWithScoring) {
  Harness h;
  h.WriteFile("LESSON1.MOR", "E\r\nT\r\n");
  PacedKeys keys(h);
  keys.Press(kEnter).Type("N");                  // choose, do not display
  keys.Type("N").Type(" ");                      // no changes, "QuickKeys" message
  keys.Type("X").Type("E").Type(" ").Type("T");  // one wrong, then all right
  keys.Type("N");                                // no more practice
  EXPECT_TRUE(RunFilePractice(h));
  EXPECT_NE(h.RowText(21).find("Out of 4 symbols sent, 3 were correct first time, 1 were wrong."),
            std::string::npos)
      << h.Dump();
  // Row 9 shows the whole copied text, with the line break turned into a space.
  EXPECT_EQ(h.Text(9, 10, 12), "E T") << h.Dump();  // the copy of the whole text
}

// Unlike listening, the display shows the file's lines as they are, lower case kept, on rows 7 and
// 8. Answering N leaves those rows without them.
TEST(FilePractice, DisplayChoiceShowsTheLinesAsTheyAre) {
  for (const std::string answer : {"Y", "N"}) {
    Harness h;
    h.WriteFile("LESSON1.MOR", "cq de ve\r\nsecond line\r\n");
    PacedKeys keys(h);
    keys.Press(kEnter).Type(answer);
    EXPECT_FALSE(RunFilePractice(h));
    const bool shown = answer == "Y";
    EXPECT_EQ(h.Text(7, 10, 17) == "cq de ve", shown) << h.Dump();
    EXPECT_EQ(h.Text(8, 10, 20) == "second line", shown);
  }
}

// The prompt may fall on row 24 or 25, so both rows are searched together.
TEST(FilePractice, EmptyFileSendsNothingAndAsksForMore) {
  Harness h;
  h.WriteFile("EMPTY.MOR", "");
  PacedKeys keys(h);
  keys.Press(kEnter).Type("N");
  EXPECT_FALSE(RunFilePractice(h));
  EXPECT_TRUE(h.sound.events.empty());
  EXPECT_NE((h.RowText(24) + h.RowText(25)).find("Practice some more? Type <Y>es"), std::string::npos)
      << h.Dump();
}

// Here T starts the typing of a file name, not a file from the list.
TEST(FilePractice, MissingFileIsReportedAndPractiseSomeMoreRunsAgain) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("T").Type("nofile").Press(kEnter).Type("N");  // a typed name, no display
  keys.Type(" ");                                         // the "File not found" message
  keys.Type("Y");                                         // practise some more: the chooser comes back
  EXPECT_FALSE(RunFilePractice(h));
  EXPECT_NE(h.RowText(4).find("+++++ FILE PRACTICE SERVICE +++++"), std::string::npos);
  // Either nothing sounded, or what sounded decodes to no symbol at all.
  EXPECT_TRUE(h.sound.events.empty() || SentSymbols(h).empty());
}

// With 3000 unknown '&' bytes plus an escape byte and a backspace byte, choosing x counts every
// one as an error. Each is sent as the error prosign, which SentSymbols reads as '!', and E keeps
// its place.
TEST(FilePractice, ManyUnknownCharactersCanAllCountAsErrors) {
  Harness h;
  h.WriteFile("JUNK.MOR", std::string(3000, '&') + "E\x1b\x08");
  PacedKeys keys(h);
  keys.Press(kEnter).Type("x").Type(" ");  // choose it; count the unknown ones as errors; start
  EXPECT_FALSE(RunFilePractice(h, true));
  EXPECT_EQ(SentSymbols(h), std::string(3000, '!') + "E!!");
}

// With few unknown characters, each one is asked about in turn. R retypes it, n gives N, and Enter
// accepts, so A&B is sent as ANB.
TEST(FilePractice, FewUnknownCharactersAreAskedAboutOneByOne) {
  Harness h;
  h.WriteFile("ODD.MOR", "A&B");
  PacedKeys keys(h);
  keys.Press(kEnter).Type("R").Type("n").Press(kEnter).Type(" ");  // retype & as N, start
  EXPECT_FALSE(RunFilePractice(h, true));
  EXPECT_EQ(SentSymbols(h), "ANB");
}

}  // namespace

namespace {

// 37 is odd, so i*37 mod 256 runs through all 256 byte values, and 2048 steps give each value
// eight times.
TEST(FilePractice, BinaryFileIsSentAsSymbolsOnly) {
  Harness h;
  std::string bytes;
  for (int i = 0; i < 2048; ++i) bytes.push_back(static_cast<char>((i * 37) % 256));
  h.WriteFile("BINARY.MOR", bytes);
  PacedKeys keys(h);
  keys.Press(kEnter).Type("x").Type(" ");  // choose, count unknown bytes as errors, start
  EXPECT_FALSE(RunFilePractice(h, true));  // waits at "Practice some more?"
  const std::string sent = SentSymbols(h);
  ASSERT_FALSE(sent.empty());
  for (const char c : sent) {
    // Each sent symbol must be a space or have a pattern in the tables, so no raw byte reaches the
    // sender.
    EXPECT_TRUE(c == ' ' || !core::FindPattern(h.app.tables, c).empty()) << static_cast<int>(c);
  }
  EXPECT_NE((h.RowText(24) + h.RowText(25)).find("Practice some more?"), std::string::npos);
}

}  // namespace
