#pragma once
#include <optional>
#include <string>

#include "core/app.h"
#include "exams/test_paper.h"

namespace exams {

// The tests the program draws itself, numbered as they always were.
enum class GeneratedTest {
  kRandomGroups = 1,      // groups of a family and count the candidate chooses
  kLongRandomGroups = 2,  // three times 100 letter groups, then 100 digit groups
  kCanadianAmateur = 3,   // groups with prosigns, as the Canadian amateur test sends them
};

// The symbols a random group test draws from, each by the letter that
// chooses it.
enum class Family : char {
  kAlphanumeric = 'A',  // letters and digits
  kLetters = 'O',
  kDigits = 'N',
  kWithProsigns = 'I',  // letters, digits, punctuation and prosigns
};

// The family an upper-case letter chooses; none for any other character.
std::optional<Family> FamilyOfLetter(char letter);

// Each runs its test on the paper, which it starts afresh; the paper holds
// the test as far as it has gone. Without one, the service keeps its own.
void RunGeneratedTest(core::App& app, GeneratedTest kind, TestPaper& paper);
void RunGeneratedTest(core::App& app, GeneratedTest kind);
void ExamsFromFiles(core::App& app, TestPaper& paper);
void ExamsFromFiles(core::App& app);

// A random group test text: count groups of five symbols of the family,
// each followed by a space. Empty for a count below 1.
std::string GroupTestText(const core::Tables& tables, platform::Random& random, Family family, int count);
inline std::string GroupTestText(core::App& app, Family family, int count) {
  return GroupTestText(app.tables, app.random, family, count);
}
// The long test text: three times 100 letter groups, then 100 digit groups.
std::string LongTestText(core::App& app);

}  // namespace exams
