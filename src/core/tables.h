#pragma once
// The built-in tables: the Morse code table and the practice groups. They are data, filled once at start-up
// and indexed from 1 like the original program's arrays.

#include <array>
#include <string>
#include <string_view>

namespace core {

struct CodeRow {
  char symbol;
  std::string_view pattern;  // "i" a dit, "a" a dah
};

inline constexpr int kCodeRows = 52;
inline constexpr int kPracticeGroups = 9;

struct Tables {
  std::array<CodeRow, kCodeRows + 1> codeTable{};                 // rows 1..52
  std::array<std::string, kPracticeGroups + 1> practiceGroups{};  // 1..9
};

// Fills every table in the order the program always has.
void FillTables(Tables& tables);
// A set of tables filled that way, for work outside the trainer's App.
inline Tables FilledTables() {
  Tables tables;
  FillTables(tables);
  return tables;
}

// The pattern of a symbol: the first CodeTable row whose symbol matches, or
// empty when none does.
std::string_view FindPattern(const Tables& tables, char symbol);

}  // namespace core
