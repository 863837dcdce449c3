#include "platform/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

using platform::Cp437ToAscii;
using platform::Cp437ToUnicode;

TEST(TerminalGlyphs, CodePageCharactersTheProgramDrawsWith) {
  const struct {
    int byte;
    char32_t unicode;
    char ascii;
  } cases[] = {
      {'A', U'A', 'A'},      {' ', U' ', ' '},      {0, U' ', ' '},        {20, U'\u00B6', '~'},
      {174, U'\u00AB', '<'}, {175, U'\u00BB', '>'}, {176, U'\u2591', '#'}, {219, U'\u2588', '#'},
      {1, U'\u263A', 'o'},   {7, U'\u2022', '.'},   {31, U'\u25BC', 'v'},  {127, U'\u2302', '^'},
      {179, U'\u2502', '|'}, {196, U'\u2500', '-'}, {218, U'\u250C', '+'}, {201, U'\u2554', '+'},
      {205, U'\u2550', '='}, {186, U'\u2551', '|'}, {130, U'\u00E9', 'e'}, {225, U'\u00DF', 'B'},
      {255, U' ', ' '},
  };
  for (const auto& c : cases) {
    const auto byte = static_cast<std::uint8_t>(c.byte);
    EXPECT_EQ(Cp437ToUnicode(byte), c.unicode) << c.byte;
    EXPECT_EQ(Cp437ToAscii(byte), c.ascii) << c.byte;
  }
}

TEST(TerminalGlyphs, LinesCornersAndBlocksUseTheTerminalsLineDrawingSet) {
  const struct {
    int byte;
    char key;
  } cases[] = {
      {218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'}, {196, 'q'}, {179, 'x'},  // single frame
      {201, 'l'}, {187, 'k'}, {200, 'm'}, {188, 'j'}, {205, 'q'}, {186, 'x'},  // double frame as single
      {195, 't'}, {180, 'u'}, {194, 'w'}, {193, 'v'}, {197, 'n'}, {206, 'n'},  // tees and crosses
      {219, '0'}, {223, '0'}, {176, 'a'}, {178, 'a'},                          // blocks and shades
      {20, '`'},                                                               // line-end mark
      {'A', 0},   {'+', 0},   {174, 0},   {175, 0},   {224, 0},   {254, 0},
  };
  for (const auto& c : cases) {
    // A key of 0 means the byte has no place in the line-drawing set.
    EXPECT_EQ(platform::Cp437ToAcsKey(static_cast<std::uint8_t>(c.byte)), c.key) << c.byte;
  }
  // Without the set, the line-end mark still cannot be read as a letter.
  EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(Cp437ToAscii(20))));
}

TEST(TerminalGlyphs, EveryByteHasAPrintableGlyph) {
  std::set<char32_t> high;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char ascii = Cp437ToAscii(byte);
    EXPECT_TRUE(ascii >= 32 && ascii < 127) << b;
    const char32_t unicode = Cp437ToUnicode(byte);
    EXPECT_TRUE(unicode >= 32 && unicode != 127 && (unicode < 0x80 || unicode >= 0xA0)) << b;
    // Byte 255 is left out because its glyph is a plain space, as byte 0's is; the other 127 high
    // bytes must all differ.
    if (b >= 128 && b < 255) high.insert(unicode);
  }
  EXPECT_EQ(high.size(), 127u) << "two high bytes share a glyph";
}

TEST(TerminalGlyphs, TypedCharactersFindTheirByteAgain) {
  for (int b = 128; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // Byte 255 is found through U+00A0 since its own glyph is a space; a plain space, like a
    // character outside the code page, gives -1 for no byte.
    const char32_t unicode = b == 255 ? U'\u00A0' : Cp437ToUnicode(byte);
    EXPECT_EQ(platform::UnicodeToCp437(unicode), b);
  }
  EXPECT_EQ(platform::UnicodeToCp437(U'\u20AC'), -1);
  EXPECT_EQ(platform::UnicodeToCp437(U' '), -1);
}

TEST(TerminalGlyphs, GlyphTextIsUtf8OrAscii) {
  EXPECT_EQ(platform::GlyphText('x', true), "x");
  EXPECT_EQ(platform::GlyphText(20, true), "\xC2\xB6");
  EXPECT_EQ(platform::GlyphText(219, true), "\xE2\x96\x88");
  EXPECT_EQ(platform::GlyphText(219, false), "#");
}

TEST(TerminalGlyphs, WideCellsContinueLinesAndBlocks) {
  const struct {
    int byte;
    int second;
  } cases[] = {
      {'A', ' '}, {219, 219}, {176, 176}, {223, 223}, {196, 196}, {218, 196},
      {192, 196}, {197, 196}, {191, ' '}, {179, ' '}, {205, 205}, {201, 205},
      {200, 205}, {187, ' '}, {186, ' '}, {214, 196}, {213, 205},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WideSecondHalf(static_cast<std::uint8_t>(c.byte)), c.second) << c.byte;
  }
}

}  // namespace
