/*
 * Converts code-page-437 bytes to what a terminal can draw: a Unicode code point and its UTF-8
 * text, a printable ASCII look-alike, or a line-drawing key. It also gives the reverse lookup for
 * typed characters and the right half of a double-width cell. Each conversion is a lookup by byte
 * in two tables, one for bytes below 32 and one for bytes 128-255. Byte 127 is handled separately,
 * and the bytes from 32 to 126 pass through unchanged.
 */
#include "platform/terminal_glyphs.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

// Indexed by the byte itself, 0-31. Byte 0 shows as a blank.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Indexed by the byte minus 128, with the comments marking each group of 16.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 128
    U'\u00C7',
    U'\u00FC',
    U'\u00E9',
    U'\u00E2',
    U'\u00E4',
    U'\u00E0',
    U'\u00E5',
    U'\u00E7',
    U'\u00EA',
    U'\u00EB',
    U'\u00E8',
    U'\u00EF',
    U'\u00EE',
    U'\u00EC',
    U'\u00C4',
    U'\u00C5',
    // 144
    U'\u00C9',
    U'\u00E6',
    U'\u00C6',
    U'\u00F4',
    U'\u00F6',
    U'\u00F2',
    U'\u00FB',
    U'\u00F9',
    U'\u00FF',
    U'\u00D6',
    U'\u00DC',
    U'\u00A2',
    U'\u00A3',
    U'\u00A5',
    U'\u20A7',
    U'\u0192',
    // 160
    U'\u00E1',
    U'\u00ED',
    U'\u00F3',
    U'\u00FA',
    U'\u00F1',
    U'\u00D1',
    U'\u00AA',
    U'\u00BA',
    U'\u00BF',
    U'\u2310',
    U'\u00AC',
    U'\u00BD',
    U'\u00BC',
    U'\u00A1',
    U'\u00AB',
    U'\u00BB',
    // 176
    U'\u2591',
    U'\u2592',
    U'\u2593',
    U'\u2502',
    U'\u2524',
    U'\u2561',
    U'\u2562',
    U'\u2556',
    U'\u2555',
    U'\u2563',
    U'\u2551',
    U'\u2557',
    U'\u255D',
    U'\u255C',
    U'\u255B',
    U'\u2510',
    // 192
    U'\u2514',
    U'\u2534',
    U'\u252C',
    U'\u251C',
    U'\u2500',
    U'\u253C',
    U'\u255E',
    U'\u255F',
    U'\u255A',
    U'\u2554',
    U'\u2569',
    U'\u2566',
    U'\u2560',
    U'\u2550',
    U'\u256C',
    U'\u2567',
    // 208
    U'\u2568',
    U'\u2564',
    U'\u2565',
    U'\u2559',
    U'\u2558',
    U'\u2552',
    U'\u2553',
    U'\u256B',
    U'\u256A',
    U'\u2518',
    U'\u250C',
    U'\u2588',
    U'\u2584',
    U'\u258C',
    U'\u2590',
    U'\u2580',
    // 224
    U'\u03B1',
    U'\u00DF',
    U'\u0393',
    U'\u03C0',
    U'\u03A3',
    U'\u03C3',
    U'\u00B5',
    U'\u03C4',
    U'\u03A6',
    U'\u0398',
    U'\u03A9',
    U'\u03B4',
    U'\u221E',
    U'\u03C6',
    U'\u03B5',
    U'\u2229',
    // 240; 255 is the PC's non-breaking blank, shown as an ordinary one
    U'\u2261',
    U'\u00B1',
    U'\u2265',
    U'\u2264',
    U'\u2320',
    U'\u2321',
    U'\u00F7',
    U'\u2248',
    U'\u00B0',
    U'\u2219',
    U'\u00B7',
    U'\u221A',
    U'\u207F',
    U'\u00B2',
    U'\u25A0',
    U' ',
};

// The line-end mark (20) is "~": a "P" would read as part of the text.
constexpr std::string_view kControlAscii = " oo****.#o#oo***><|!~S-|^v><L-^v";
// Eight strings of 16 characters, each covering the next 16 bytes from 128 up.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
// These sizes keep every index the lookups below can form inside the tables.
static_assert(kControlAscii.size() == 32 && kHighAscii.size() == 128);

// Bytes 176 to 223: shades, box lines and corners, blocks.
constexpr std::string_view kAcsKeys =
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl00000";
// 48 is the number of bytes from 176 to 223 inclusive.
static_assert(kAcsKeys.size() == 48);

}  // namespace

char Cp437ToAcsKey(std::uint8_t byte) {
  // Byte 20 is checked on its own because it lies outside the 176-223 table.
  if (byte == 20) return '`';
  // The index is the byte minus 176, so 180 reads entry 4.
  if (byte >= 176 && byte <= 223) return kAcsKeys[byte - 176u];
  // 0 tells the caller there is no key and another way of drawing is needed.
  return 0;
}

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return U'\u2302';
  if (byte >= 128) return kHighGlyphs[byte - 128u];
  // Bytes 32-126 have the same value in Unicode.
  return byte;
}

char Cp437ToAscii(std::uint8_t byte) {
  if (byte < 32) return kControlAscii[byte];
  if (byte == 127) return '^';
  if (byte >= 128) return kHighAscii[byte - 128u];
  return static_cast<char>(byte);
}

std::string GlyphText(std::uint8_t byte, bool utf8) {
  if (!utf8) return std::string(1, Cp437ToAscii(byte));
  // Every table entry is below U+10000, so the encoding needs at most three bytes.
  const auto cp = static_cast<std::uint32_t>(Cp437ToUnicode(byte));
  std::string text;
  if (cp < 0x80) {
    text += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes cover U+0080 to U+07FF: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    text += static_cast<char>(0xC0 | (cp >> 6));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes cover U+0800 to U+FFFF: U+2591 gives E2 96 91.
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return text;
}

int UnicodeToCp437(char32_t ch) {
  // 255 is shown as a plain blank, so only the no-break space maps to it.
  for (std::size_t i = 0; i < kHighGlyphs.size() - 1; ++i) {
    // Only the high table is searched, so control glyphs and U+2302 give -1. The first match wins.
    if (kHighGlyphs[i] == ch) return static_cast<int>(128 + i);
  }
  if (ch == U'\u00A0') return 255;
  return -1;
}

std::uint8_t WideSecondHalf(std::uint8_t byte) {
  switch (byte) {
    case 176:
    case 177:
    case 178:
    case 219:
    case 220:
    case 223: return byte;
    // Single horizontal arm to the right.
    case 192:
    case 193:
    case 194:
    case 195:
    case 196:
    case 197:
    case 199:
    case 208:
    case 210:
    case 211:
    case 214:
    case 215:
    case 218: return 196;
    // Double horizontal arm to the right.
    case 198:
    case 200:
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
    case 207:
    case 209:
    case 212:
    case 213:
    case 216: return 205;
    // Any other byte, letters included, gets a blank right half.
    default: return ' ';
  }
}

}  // namespace platform
