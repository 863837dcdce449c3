#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "morse/copy_check.h"

namespace practice {

void TypeAndListen(core::App& app);
void RandomPracticeGroups(core::App& app);
// Copying a practice file with scoring, or only listening to it.
void FilePractice(core::App& app, bool listening);

// The group check; groupSize is doubled in place when spaces were inserted.
// Returns the outcomes of the groups answered (a skipped group has none).
std::vector<morse::CharacterOutcome> CheckGroups(core::App& app, const std::string& text, int& groupSize,
                                                 bool spaced);

}  // namespace practice
