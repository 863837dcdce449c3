#pragma once
// Text files made by today's editors are UTF-8; the trainer's texts are in the
// PC character set (code page 437). This turns the one into the other.

#include <string>
#include <string_view>

namespace platform {

// The code-page-437 bytes of a text file. A file that is valid UTF-8 and not
// plain ASCII is decoded (a leading byte-order mark skipped): characters the
// code page has become its bytes, typographic quotes, apostrophes and dashes
// their ASCII forms, any other character the square block (254). Anything
// else (plain ASCII, or bytes that are not valid UTF-8) is returned as it is,
// read as code page 437.
std::string Utf8ToCp437(std::string bytes);

}  // namespace platform
