#pragma once
#include <string>

#include "core/app.h"

namespace exams {

// The tests the program draws itself, numbered as they always were.
enum class GeneratedTest {
  kRandomGroups = 1,      // groups of a family and count the candidate chooses
  kLongRandomGroups = 2,  // three times 100 letter groups, then 100 digit groups
  kCanadianAmateur = 3,   // groups with prosigns, as the Canadian amateur test sends them
};

void RunGeneratedTest(core::App& app, GeneratedTest kind);
void ExamsFromFiles(core::App& app);

// A random group test text: count groups of five symbols of the family
// ('A' alphanumeric, 'O' letters, 'N' digits, 'I' with prosigns), each
// followed by a space. Empty for an unknown family or a count below 1.
std::string GroupTestText(const core::Tables& tables, platform::Random& random, char family, int count);
inline std::string GroupTestText(core::App& app, char family, int count) {
  return GroupTestText(app.tables, app.random, family, count);
}
// The long test text: three times 100 letter groups, then 100 digit groups.
std::string LongTestText(core::App& app);

}  // namespace exams
