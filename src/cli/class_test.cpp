/*
 * Passes the class draw straight to the exam module's group test and turns drawn or typed text
 * into an examiner's key. The key has numbered rows, with each row's number padded to the width of
 * the largest number and each row ended by CR LF.
 */
#include "cli/class_test.h"

#include <algorithm>
#include <vector>

#include "morse/copy_check.h"

namespace cli {

std::string DrawClassTest(const core::Tables& tables, platform::Random& random, exams::Family family,
                          int count) {
  return exams::GroupTestText(tables, random, family, count);
}

std::string KeyFileText(std::string_view drawn) {
  std::vector<std::string_view> groups;
  // Each pass skips a run of blanks and takes the next word, so leading, trailing or doubled
  // spaces never produce empty groups.
  for (std::size_t pos = drawn.find_first_not_of(' '); pos != std::string_view::npos;
       pos = drawn.find_first_not_of(' ', pos)) {
    const std::size_t end = std::min(drawn.find(' ', pos), drawn.size());
    groups.push_back(drawn.substr(pos, end - pos));
    pos = end;
  }
  // Rounds up: 23 groups give (23 + 9) / 10 = 3 rows, the last holding three groups.
  const std::size_t rows = (groups.size() + kKeyGroupsPerRow - 1) / kKeyGroupsPerRow;
  const std::size_t width = std::to_string(rows).size();
  std::string key;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string number = std::to_string(row + 1);
    // With 12 rows the width is 2, so row 3 begins " 3  " and row 12 begins "12  ".
    key += std::string(width - number.size(), ' ') + number + "  ";
    for (std::size_t i = row * kKeyGroupsPerRow; i < std::min(groups.size(), (row + 1) * kKeyGroupsPerRow);
         ++i) {
      // The blank goes before every group of the row except its first, so no row ends in a space.
      if (i > row * kKeyGroupsPerRow) key += ' ';
      key += morse::DisplayForm(groups[i]);
    }
    key += "\r\n";
  }
  return key;
}

std::string KeyLinesText(const std::vector<std::string>& lines) {
  const std::size_t width = std::to_string(lines.size()).size();
  std::string key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    key += std::string(width - number.size(), ' ') + number + "  " + lines[i] + "\r\n";
  }
  return key;
}

}  // namespace cli
