#include "platform/utf8_text.h"

#include <algorithm>

#include "platform/terminal_glyphs.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kUnknown = static_cast<char>(254);
constexpr char32_t kSquareBlock = U'\u25A0';  // the one character whose form kUnknown is

// Hands each character of a UTF-8 text to `take`; false (after handing some)
// when the text is not valid UTF-8: overlong forms, surrogates, code points
// past U+10FFFF and cut-off sequences are all invalid, as the standard says.
template <typename Take>
bool DecodeUtf8(std::string_view bytes, Take take) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    int more = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      cp = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      cp = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      cp = lead & 0x07u;
      least = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - pos <= static_cast<std::size_t>(more)) return false;
    for (int i = 1; i <= more; ++i) {
      const auto next = static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(i)]);
      if ((next & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    take(cp);
    pos += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

char Cp437Of(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  switch (ch) {
    case U'\u2018':  // ‘
    case U'\u2019': return '\'';
    case U'\u201C':  // “ ”
    case U'\u201D': return '"';
    case U'\u2013':  // – —
    case U'\u2014': return '-';
    default: break;
  }
  // Only the printable upper half: the PC glyphs of the control bytes (♪ is
  // a CR) would cut lines or reach the sender as control keys.
  const int byte = UnicodeToCp437(ch);
  return byte >= 128 ? static_cast<char>(byte) : kUnknown;
}

std::string Utf8Of(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

}  // namespace

// A text as large as the read cap is converted without a copy of it per
// character: the bytes are checked first, then turned into a second string
// no longer than they are; ASCII and invalid texts are handed back as they came.
std::string Utf8ToCp437(std::string bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || !DecodeUtf8(bytes, [](char32_t) {})) return bytes;
  std::string_view rest = bytes;
  if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) rest.remove_prefix(kByteOrderMark.size());
  std::string text;
  text.reserve(rest.size());
  DecodeUtf8(rest, [&text](char32_t ch) { text.push_back(Cp437Of(ch)); });
  return text;
}

std::vector<std::string> CharactersAsBlock(std::string_view bytes) {
  std::vector<std::string> found;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return found;
  std::string_view rest = bytes;
  if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) rest.remove_prefix(kByteOrderMark.size());
  std::vector<char32_t> seen;
  const bool valid = DecodeUtf8(rest, [&](char32_t ch) {
    if (Cp437Of(ch) != kUnknown || std::find(seen.begin(), seen.end(), ch) != seen.end()) return;
    seen.push_back(ch);
    found.push_back(Utf8Of(ch));
  });
  if (!valid) found.clear();
  return found;
}

std::size_t CharactersWithoutCp437Form(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  std::size_t count = 0;
  // A byte-order mark is skipped, never converted.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  const auto withoutForm = [&count](char32_t ch) {
    if (ch != kSquareBlock && Cp437Of(ch) == kUnknown) ++count;
  };
  if (ascii || !DecodeUtf8(bytes, withoutForm)) return 0;
  return count;
}

}  // namespace platform
