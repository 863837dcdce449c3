#pragma once
// Text files made by today's editors are UTF-8; the trainer's texts are in the
// PC character set (code page 437). This turns the one into the other.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The code-page-437 bytes of a text file. A file that is valid UTF-8 and not
// plain ASCII is decoded (a leading byte-order mark skipped): characters the
// code page has become its bytes, typographic quotes, apostrophes and dashes
// their ASCII forms, any other character the square block (254). Anything
// else (plain ASCII, or bytes that are not valid UTF-8) is returned as it is,
// read as code page 437.
std::string Utf8ToCp437(std::string bytes);

// The characters of a text that Utf8ToCp437 gives as the square block, each
// once in the order first met, in UTF-8: those the code page lacks, and the
// block itself where the text has one. None when the text is not converted.
std::vector<std::string> CharactersAsBlock(std::string_view bytes);

// How many characters of a text Utf8ToCp437 turns into the square block
// because the code page has no form for them: 0 for a text it leaves alone.
std::size_t CharactersWithoutCp437Form(std::string_view bytes);

}  // namespace platform
