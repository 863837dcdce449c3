/*
 * Turns the input into the symbols to key by scanning the joined lines one byte at a time. A
 * bracketed prosign becomes its symbol, a double quote stands for the apostrophe, and spaces and
 * characters with a pattern are kept. Every other character is noted once in leftOut, and
 * LeftOutList then names the noted characters for a message.
 */
#include "cli/sending_text.h"

#include "core/text.h"
#include "files/practice_file.h"
#include "morse/copy_check.h"
#include "platform/terminal_glyphs.h"
#include "platform/text_items.h"

namespace cli {
namespace {

constexpr std::size_t kLongestBracket = 6;  // "[SOS]" and "[ERR]" with room to spare
constexpr std::uint8_t kSquareBlock = 254;  // what a UTF-8 character without a code page 437 form became

void LeaveOut(SendingText& text, char c) {
  if (text.leftOut.find(c) == std::string::npos) text.leftOut.push_back(c);
}

}  // namespace

SendingText PrepareSendingText(const core::Tables& tables, std::string_view text) {
  const std::string joined = files::JoinForSending(platform::TextLines(std::string(text)));
  SendingText prepared;
  prepared.symbols.reserve(joined.size());
  for (std::size_t pos = 0; pos < joined.size();) {
    const char c = joined[pos];
    if (c == '[') {
      const std::size_t close = joined.find(']', pos);
      // With '[' at pos, close - pos is at most 5, so "[SOS]" (4) fits; an unknown or unclosed
      // bracket falls through and is handled as a plain '['.
      if (close != std::string::npos && close - pos < kLongestBracket) {
        const char symbol = morse::ProsignSymbol(std::string_view(joined).substr(pos, close - pos + 1));
        if (symbol != 0) {
          prepared.symbols.push_back(symbol);
          pos = close + 1;
          continue;
        }
      }
    }
    // The trainer takes a double quote as the apostrophe's symbol.
    const char symbol = c == '"' ? '\'' : c;
    if (symbol == ' ' || !core::FindPattern(tables, symbol).empty()) {
      prepared.symbols.push_back(symbol);
    } else {
      // The original character is noted, so a dropped double quote is named as itself.
      LeaveOut(prepared, c);
    }
    ++pos;
  }
  return prepared;
}

std::string LeftOutList(std::string_view leftOut, const std::vector<std::string>& asBlock) {
  std::vector<std::string> names;
  for (const char c : leftOut) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Tab is named before the control range is tested, since that range also covers it.
    if (byte == '\t') {
      names.emplace_back("TAB");
    } else if (byte < 0x20 || byte == 0x7F) {
      names.push_back("control character " + std::to_string(byte));
    } else if (byte == kSquareBlock && !asBlock.empty()) {
      names.insert(names.end(), asBlock.begin(), asBlock.end());
    } else {
      names.push_back(platform::GlyphText(byte, true));
    }
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names are joined by spaces, with " and " before the last one, so three names give "a b and
    // c".
    if (i > 0) list += i + 1 == names.size() ? " and " : " ";
    list += names[i];
  }
  return list;
}

}  // namespace cli
