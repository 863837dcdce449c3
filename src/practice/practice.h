#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace practice {

void TypeAndListen(core::App& app);
void RandomPracticeGroups(core::App& app);
void FilePractice(core::App& app);

// As many characters as the text holds, each drawn at random from it.
std::string RandomDraw(core::App& app, std::string_view text);
// One space after every character, the last one removed ("ABC" -> "A B C").
std::string SpaceOut(std::string_view text);
// The group check; groupSize is doubled in place when spaces were inserted.
void CheckGroups(core::App& app, const std::string& text, int& groupSize, std::string_view insertKey);

}  // namespace practice
