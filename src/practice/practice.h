#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace practice {

void TypeAndListen(core::App& app);
void RandomPracticeGroups(core::App& app);
void FilePractice(core::App& app);

// The group check; groupSize is doubled in place when spaces were inserted.
void CheckGroups(core::App& app, const std::string& text, int& groupSize, bool spaced);

}  // namespace practice
