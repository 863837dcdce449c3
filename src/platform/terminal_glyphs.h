#pragma once
// How code-page-437 cells look on a terminal: their Unicode characters, a
// plain ASCII look-alike for terminals without UTF-8, and the reverse for
// typed characters.

#include <cstdint>
#include <string>

namespace platform {

// The Unicode character of a CP437 byte; control bytes 1-31 and 127 are the
// PC's glyphs (20 is the pilcrow), 0 and 255 show as blanks.
char32_t Cp437ToUnicode(std::uint8_t byte);

// A printable ASCII character that resembles the glyph: box lines become
// "+", "-", "|" and "=", blocks and shades "#", accented letters their base.
char Cp437ToAscii(std::uint8_t byte);

// Where a terminal has no UTF-8, the key in its own line-drawing set (the
// VT100 alternate characters ncurses knows as ACS) that draws a box line,
// corner, block or shade byte, or 0 for bytes it has nothing for. Double
// lines draw as single ones; the line-end mark (20) is the diamond, which
// cannot be read as a letter.
char Cp437ToAcsKey(std::uint8_t byte);

// The glyph of a byte as text: UTF-8 of its Unicode character, or the ASCII
// look-alike when the terminal has no UTF-8.
std::string GlyphText(std::uint8_t byte, bool utf8);

// The CP437 byte of a typed character from 128 up, or -1 when the code page
// has no such character.
int UnicodeToCp437(char32_t ch);

// In the 40-column mode each cell takes two terminal cells. This is the byte
// for the right-hand one: blocks and shades repeat, box lines with an arm to
// the right continue as a horizontal line, anything else is a blank.
std::uint8_t WideSecondHalf(std::uint8_t byte);

}  // namespace platform
