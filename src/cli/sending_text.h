#pragma once
// Text given on the command line, in a file or on standard input, made ready
// to send: lines joined by word spaces, prosigns in brackets turned into
// their symbols, and every character without Morse left out (named once, so
// the user can tell what was dropped).

#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"

namespace cli {

struct SendingText {
  std::string symbols;  // upper-cased symbol characters and spaces
  std::string leftOut;  // each character left out, once, in the order first met
};

// `text` is in code page 437 (a UTF-8 input converted first, as the trainer
// converts practice files).
SendingText PrepareSendingText(const core::Tables& tables, std::string_view text);

// "# and é" style list of the characters left out, in UTF-8 for the terminal.
// The square block stands for the characters of `asBlock` when it has any:
// those the user typed, which the code page lacks.
std::string LeftOutList(std::string_view leftOut, const std::vector<std::string>& asBlock = {});

}  // namespace cli
