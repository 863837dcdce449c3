#pragma once
#include "shell/app.h"

namespace exams {

// Kind 1 random groups, 2 long random blocks, 3 Canadian amateur test.
void RunGeneratedTest(shell::App& app, int kind);
void ExamsFromFiles(shell::App& app);

}  // namespace exams
