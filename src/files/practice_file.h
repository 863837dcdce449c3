#pragma once
// Reading a practice file (*.MOR) into its lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/error_trap.h"
#include "core/messages.h"
#include "platform/text_items.h"

namespace files {

// The file's lines, in code page 437 (a UTF-8 file is converted, see
// platform::Utf8ToCp437): CR, CR LF and a bare LF each end a line; a last line
// without a line end still counts; an empty file has no lines. When the file
// could not be read, the failure says why (7 not found, 10 bad name or
// number, 18 bad name, 19 too large), or is kNone when the error trap handled
// it itself.
// The one place where a practice file's bytes become its text.
// When withoutCp437Form is given, it receives how many characters of the file
// had no code page 437 form and read as the square block.
core::Outcome<platform::TextLines> ReadPracticeLines(core::App& app, const std::string& name,
                                                     std::size_t* withoutCp437Form = nullptr);

// The message for a file ReadPracticeLines could not read: the one for a
// file too large to open, else the caller's own notFound.
core::Message UnreadableMessage(core::ErrorState failure, core::Message notFound);

// Each line upper-cased and followed by one blank, the blank after the last
// line dropped: a line break counts as one word space when the text is sent.
std::string JoinForSending(const platform::TextLines& lines);

// A practice file's text in symbol characters (as NormaliseCopy gives it).
// A file with many symbols outside the code (a binary or foreign file) first
// offers to count them all as the error symbol instead of asking about each;
// Backspace and Esc bytes always count as errors, so they cannot cut the text.
std::string NormaliseFileText(core::App& app, std::string text);

}  // namespace files
