#pragma once
#include <string>

#include "core/app.h"

namespace exams {

// Kind 1 random groups, 2 long random blocks, 3 Canadian amateur test.
void RunGeneratedTest(core::App& app, int kind);
void ExamsFromFiles(core::App& app);

// A random group test text: count groups of five symbols of the family
// ('A' alphanumeric, 'O' letters, 'N' digits, 'I' with prosigns), each
// followed by a space. Empty for an unknown family or a count below 1.
std::string GroupTestText(core::App& app, char family, int count);
// The long test text: three times 100 letter groups, then 100 digit groups.
std::string LongTestText(core::App& app);

}  // namespace exams
