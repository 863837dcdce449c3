/*
 * Tests the conversion of text files to code page 437. Well-formed UTF-8 is decoded, curly quotes
 * and dashes become ASCII, a leading byte-order mark is dropped, and characters with no code-page
 * form become a single block byte. Input that is not valid UTF-8 is returned unchanged.
 * CharactersAsBlock and CharactersWithoutCp437Form report what was replaced, and each one is
 * checked against Utf8ToCp437's own output so the three agree.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The decision is made for the whole text. In "invalid sequence read as code page 437", one bad
// byte leaves even the later valid pair untouched. Cut-off, overlong and surrogate forms count as
// invalid in the same way.
TEST(Utf8ToCp437, DecodesValidUtf8AndLeavesEverythingElseAlone) {
  const struct {
    const char* name;
    std::string bytes;
    std::string cp437;
  } cases[] = {
      {"plain ASCII unchanged", "CQ DE G4ABC\r\n", "CQ DE G4ABC\r\n"},
      {"accented letters", "caf\xC3\xA9 \xC3\xBC\xC3\x9F \xC3\x89", "caf\x82 \x81\xE1 \x90"},
      {"single quotes and apostrophes", "\xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99", "'it's'"},
      {"double quotes", "\xE2\x80\x9CQRZ?\xE2\x80\x9D", "\"QRZ?\""},
      {"en and em dashes",
       "5\xE2\x80\x93"
       "9 \xE2\x80\x94 end",
       "5-9 - end"},
      {"byte-order mark skipped", "\xEF\xBB\xBFTEST", "TEST"},
      {"byte-order mark only inside: a character without a PC form", "A\xEF\xBB\xBF", "A\xFE"},
      {"characters without a PC form become the block", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", "\xFE 5 \xFE"},
      {"PC glyphs of control bytes are not control bytes", "\xE2\x99\xAA\xC2\xB6", "\xFE\xFE"},
      {"box drawing and Greek", "\xE2\x95\x94\xCE\xB1", "\xC9\xE0"},
      {"invalid sequence read as code page 437", "caf\xE9 \xC3\xA9", "caf\xE9 \xC3\xA9"},
      {"cut-off sequence at the end", "OK \xC3", "OK \xC3"},
      {"overlong form", "\xC0\xAF", "\xC0\xAF"},
      {"encoded surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"empty file", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf8ToCp437(c.bytes), c.cp437) << c.name;
  }
}

// What became the block is named as it was typed, so a user told that it has
// no Morse knows which character was meant.
TEST(CharactersAsBlock, NamesWhatUtf8ToCp437GaveAsTheBlock) {
  // Replaced characters come back as their original UTF-8 bytes, each listed once in order of
  // first appearance. The euro met twice is listed once. A typed block is not listed, because it
  // has a form of its own.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> asBlock;
  } cases[] = {
      {"euro, once though met twice, then an emoji",
       "\xE2\x82\xAC 5 \xE2\x82\xAC \xF0\x9F\x98\x80",
       {"\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
      {"the block itself typed", "\xE2\x96\xA0 \xCE\xA9", {"\xE2\x96\xA0"}},
      {"Cyrillic after a byte-order mark", "\xEF\xBB\xBF\xD0\x96", {"\xD0\x96"}},
      {"every character has a PC form", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", {}},
      {"plain ASCII", "CQ", {}},
      {"not UTF-8: read as code page 437, nothing replaced", "\xFE \xE2\x82", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::CharactersAsBlock(c.bytes), c.asBlock) << c.name;
    const std::string cp437 = platform::Utf8ToCp437(c.bytes);
    // The list is non-empty exactly when the output has the block byte and differs from the input.
    // The second condition excludes pass-through input that already held that byte.
    EXPECT_EQ(cp437.find('\xFE') != std::string::npos && c.bytes != cp437, !c.asBlock.empty()) << c.name;
  }
}

// The count covers characters that were turned into the block. A block that was typed as a block
// is not counted, and a byte-order mark counts only when it is not at the start.
TEST(CharactersWithoutCp437Form, CountsWhatBecomesTheBlockButTheBlockItself) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t count;
  } cases[] = {
      {"plain ASCII", "CQ DE G4ABC\r\n", 0},
      {"accented letters have a form", "caf\xC3\xA9", 0},
      {"euro and emoji", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", 2},
      {"PC glyphs of control bytes", "\xE2\x99\xAA\xC2\xB6", 2},
      {"the square block is its own form", "\xE2\x96\xA0 \xE2\x82\xAC", 1},
      {"byte-order mark at the start is no character", "\xEF\xBB\xBFTEST", 0},
      {"byte-order mark inside is one", "A\xEF\xBB\xBF", 1},
      {"invalid UTF-8 is left alone", "caf\xE9 \xE2\x82\xAC", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::CharactersWithoutCp437Form(c.bytes), c.count) << c.name;
    const std::string converted = platform::Utf8ToCp437(c.bytes);
    // A typed block also yields the block byte without being counted, so the count is a lower
    // bound on the block bytes in the output.
    EXPECT_LE(c.count, static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\xFE')))
        << c.name;
  }
}

}  // namespace
