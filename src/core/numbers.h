#pragma once
// Numbers as the program prints them.

#include <string>
#include <string_view>

namespace core {

// The plain number form: a blank (or "-"), the digits, one trailing blank;
// single precision, at most seven significant digits, no leading 0 before the
// point, no trailing zeros, exponent form when very large or small.
std::string PlainNumber(double value);
// The same without the sign blank and the trailing blank (result records,
// the settings file's text fields aside).
std::string BareNumber(double value);
// A picture such as "##", "###.#", "####.#", "##:##" or "#  ": right-aligned
// in as many positions as it has "#", rounded to the decimals shown, then
// the picture's literal characters; a number too wide gets "%" in front.
std::string FormatNumber(std::string_view picture, double value);
// "##:##" with two numbers (minutes and seconds).
std::string FormatMinutesSeconds(int minutes, int seconds);
// The numeric value of a text as the PC's VAL reads it (leading number, 0 if none).
double Val(std::string_view text);

}  // namespace core
