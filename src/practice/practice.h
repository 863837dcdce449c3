#pragma once
#include <string>
#include <string_view>

#include "shell/app.h"

namespace practice {

void TypeAndListen(shell::App& app);
void RandomPracticeGroups(shell::App& app);
void FilePractice(shell::App& app);

// As many characters as the text holds, each drawn at random from it.
std::string RandomDraw(shell::App& app, std::string_view text);
// One space after every character, the last one removed ("ABC" -> "A B C").
std::string SpaceOut(std::string_view text);
// The group check; groupSize is doubled in place when spaces were inserted.
void CheckGroups(shell::App& app, const std::string& text, int& groupSize, std::string_view insertKey);

}  // namespace practice
