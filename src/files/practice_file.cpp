#include "files/practice_file.h"

#include "core/error_trap.h"
#include "core/numbers.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "morse/copy_check.h"
#include "platform/text_items.h"
#include "platform/utf8_text.h"

namespace files {
namespace {

// Up to this many unknown symbols are asked about one by one.
constexpr int kAskEachLimit = 5;

constexpr std::string_view kBracketForms[] = {"[AR]",  "[AS]", "[BT]", "[SOS]",
                                              "[ERR]", "[SK]", "[KA]", "[KN]"};
constexpr std::size_t kBracketMore = 5;  // characters a bracket takes after "["

bool IsSymbol(const core::App& app, char c) {
  return c == ' ' || c == '"' || !core::FindPattern(app.tables, c).empty();
}

// Walks the upper-cased text the way the conversion splits it into
// candidates, counting those it would ask about; with cleaned given, copies
// the text with each of them replaced by the error symbol.
int UnknownSymbols(const core::App& app, std::string_view text, std::string* cleaned) {
  int unknown = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t length = 1;
    bool known = IsSymbol(app, text[pos]);
    if (text[pos] == '[') {
      while (length <= kBracketMore && pos + length < text.size()) {
        if (text[pos + length++] == ']') break;
      }
      const std::string_view candidate = text.substr(pos, length);
      known = false;
      for (const std::string_view form : kBracketForms) known = known || candidate == form;
    }
    if (!known) ++unknown;
    if (cleaned != nullptr) *cleaned += known ? std::string(text.substr(pos, length)) : std::string("!");
    pos += length;
  }
  return unknown;
}

// True when the student takes every unknown symbol as an error.
bool CountAllAsErrors(core::App& app, int unknown) {
  core::ClearRows(app, 20, 21);
  app.screen.SetColour(platform::Colour::kWhite, app.colours.screenBack);
  core::PrintAt(app, 20, 10, core::PlainNumber(unknown) + "characters of this file are not Morse symbols.");
  core::PrintAt(app, 21, 10, "<R> to Retype each one, any other key: 'Score' = Wrong [Err] for all.");
  core::SetNormalColours(app);
  const platform::Key key = app.keyboard.WaitKey();
  core::ClearRows(app, 20, 21);
  return !key.Upper().Is('R');
}

}  // namespace

core::Outcome<platform::TextLines> ReadPracticeLines(core::App& app, const std::string& name,
                                                     std::size_t* withoutCp437Form) {
  core::Outcome<std::string> read = core::ReadWholeFile(app, name);
  if (!read.value) return {std::nullopt, read.failure};
  if (withoutCp437Form != nullptr) *withoutCp437Form = platform::CharactersWithoutCp437Form(*read.value);
  // Decoded before the lines are split, so a UTF-8 file cannot hide a line end.
  return {platform::TextLines(platform::Utf8ToCp437(std::move(*read.value))), core::ErrorState::kNone};
}

core::Message UnreadableMessage(core::ErrorState failure, core::Message notFound) {
  return failure == core::ErrorState::kTooLarge ? core::Message::kFileTooLarge : notFound;
}

std::string JoinForSending(const platform::TextLines& lines) {
  std::string text;
  text.reserve(lines.Size());  // a line end becomes at most one blank
  for (const std::string_view line : lines) {
    for (const char c : line) text.push_back(core::Upper(c));
    text.push_back(' ');
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string NormaliseFileText(core::App& app, std::string text) {
  // Prepared in place: a practice text may be tens of megabytes.
  std::string prepared = std::move(text);
  for (char& c : prepared) c = c == '\b' || c == '\x1b' ? '!' : core::Upper(c);
  const int unknown = UnknownSymbols(app, prepared, nullptr);
  if (unknown > kAskEachLimit && CountAllAsErrors(app, unknown)) {
    std::string cleaned;
    cleaned.reserve(prepared.size());
    UnknownSymbols(app, prepared, &cleaned);
    prepared = std::move(cleaned);
  }
  return morse::NormaliseCopy(app, prepared).symbols;
}

}  // namespace files
