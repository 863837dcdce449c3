/*
 * Copies the built-in symbol patterns and the starting practice groups into the program's tables,
 * and looks up a symbol's pattern. The code table is used from row 1, matching the row numbers in
 * the comments of kCodeTable.
 */
#include "core/tables.h"

namespace core {

namespace {

// clang-format off
constexpr std::array<CodeRow, kCodeRows> kCodeTable{{
    // Letters (rows 1-26)
    {'A', "ia"},     {'B', "aiii"},   {'C', "aiai"},   {'D', "aii"},    {'E', "i"},
    {'F', "iiai"},   {'G', "aai"},    {'H', "iiii"},   {'I', "ii"},     {'J', "iaaa"},
    {'K', "aia"},    {'L', "iaii"},   {'M', "aa"},     {'N', "ai"},     {'O', "aaa"},
    {'P', "iaai"},   {'Q', "aaia"},   {'R', "iai"},    {'S', "iii"},    {'T', "a"},
    {'U', "iia"},    {'V', "iiia"},   {'W', "iaa"},    {'X', "aiia"},   {'Y', "aiaa"},
    {'Z', "aaii"},
    // Digits (rows 27-36)
    {'0', "aaaaa"},  {'1', "iaaaa"},  {'2', "iiaaa"},  {'3', "iiiaa"},  {'4', "iiiia"},
    {'5', "iiiii"},  {'6', "aiiii"},  {'7', "aaiii"},  {'8', "aaaii"},  {'9', "aaaai"},
    // Punctuation and prosigns used by the tests (rows 37-47)
    {'?', "iiaaii"}, {',', "aaiiaa"}, {'.', "iaiaia"}, {'/', "aiiai"},  {'-', "aiiiia"},
    {'!', "iiiiiiii"},  // [ERR]
    {'$', "iaiii"},     // [AS]
    {'=', "aiiia"},     // [BT]
    {'+', "iaiai"},     // [AR]
    {'_', "iiiaia"},    // [SK]
    {'*', "iiiaaaiii"}, // [SOS]
    // Further symbols (rows 48-52)
    {':', "aaaiii"},
    {'%', "aiaia"},     // [KA]
    {'(', "aiaai"},     // [KN]
    {'\'', "iaiiai"},   // the quotation mark
    {')', "aiaaia"},
}};
// clang-format on

}  // namespace

// Row r of codeTable gets entry r - 1 of kCodeTable; row 0 is not written here.
void FillTables(Tables& tables) {
  for (int row = 1; row <= kCodeRows; ++row) tables.codeTable[row] = kCodeTable[row - 1];

  // Groups 1 to 8 are fixed texts, with names such as [AR] written out in brackets rather than as
  // the one-character symbols of kCodeTable; entries 0 and 9 start empty.
  tables.practiceGroups = {"",
                           "EISH5-V",
                           "TMO,/0",
                           "ARLWJ1P",
                           "UF234?.",
                           "NDBX689",
                           "GKQZYC7",
                           "[AR][AS][BT][ERR][SK]",
                           "[SOS][KA][KN]):",
                           ""};
}

// A linear scan from row 1 returns the first match; a symbol not in the table, such as a
// lower-case letter, gives an empty view.
std::string_view FindPattern(const Tables& tables, char symbol) {
  for (int row = 1; row <= kCodeRows; ++row) {
    if (tables.codeTable[row].symbol == symbol) return tables.codeTable[row].pattern;
  }
  return {};
}

}  // namespace core
