/*
 * Turns numbers into the text the program prints and reads numbers back from typed text, following
 * BASIC's single-precision printing, its PRINT USING pictures and its VAL.
 */
#include "core/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace core {

// Rounding through float first gives the single-precision digits; %.7G then keeps at most seven of
// them and switches to exponent form when needed, so 1e7 gives "1E+07".
std::string BareNumber(double value) {
  const float single = static_cast<float>(value);
  if (single == 0.0f || !std::isfinite(single)) return "0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(single));
  std::string text = buffer;
  const auto e = text.find('E');
  std::string mantissa = text.substr(0, e);
  const std::string exponent = e == std::string::npos ? "" : text.substr(e);
  // %G keeps trailing zeros out already, but not a lone trailing point.
  if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  // No 0 before the decimal point: 0.5 prints as .5, -0.5 as -.5.
  if (mantissa.rfind("0.", 0) == 0) mantissa.erase(0, 1);
  if (mantissa.rfind("-0.", 0) == 0) mantissa.erase(1, 1);
  return mantissa + exponent;
}

// BareNumber never returns an empty text, so bare[0] is always there; 5 gives " 5 " and -2.5 gives
// "-2.5 ".
std::string PlainNumber(double value) {
  const std::string bare = BareNumber(value);
  return (bare[0] == '-' ? bare : " " + bare) + " ";
}

// Only the first run of "#" (with at most one point) is the field. For "###.#" and 3.14159 there
// are three integer places and one decimal, so the width is 5 and "3.1" is padded to "  3.1". For
// "##" and 123 the digits do not fit, giving "%123".
std::string FormatNumber(std::string_view picture, double value) {
  const auto first = picture.find('#');
  if (first == std::string_view::npos) return std::string(picture);
  std::size_t end = first;
  int integerPlaces = 0;
  int decimals = -1;
  while (end < picture.size() && (picture[end] == '#' || (picture[end] == '.' && decimals < 0))) {
    if (picture[end] == '.') {
      decimals = 0;
    } else if (decimals >= 0) {
      ++decimals;
    } else {
      ++integerPlaces;
    }
    ++end;
  }
  const int places = decimals < 0 ? 0 : decimals;
  const int width = integerPlaces + (decimals < 0 ? 0 : decimals + 1);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
  std::string digits = buffer;
  // PRINT USING leaves out the 0 before the point when there is no room for it.
  if (static_cast<int>(digits.size()) > width && digits.rfind("0.", 0) == 0) digits.erase(0, 1);
  std::string field;
  if (static_cast<int>(digits.size()) > width) {
    field = "%" + digits;
  } else {
    field = std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
  }
  return std::string(picture.substr(0, first)) + field + std::string(picture.substr(end));
}

// Each part is a two-wide field, so 3 minutes 7 seconds gives " 3: 7".
std::string FormatMinutesSeconds(int minutes, int seconds) {
  return FormatNumber("##", minutes) + ":" + FormatNumber("##", seconds);
}

// Reads an optional sign, digits, and a point with digits, then an exponent after E, e, D or d: "
// 12.5E2xyz" reads 1250, "3E" reads 3, and "." alone reads 0. At most five characters follow the
// e, sign included, and an infinite result becomes 0.
double Val(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.push_back(text[i++]);
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number.push_back(text[i++]);
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number.push_back(text[i++]);
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number.push_back(text[i++]);
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    bool expDigits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && exponent.size() < 6) {
      exponent.push_back(text[j++]);
      expDigits = true;
    }
    if (expDigits) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

}  // namespace core
