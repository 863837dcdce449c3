#pragma once
#include <string>

#include "core/app.h"

namespace examiner {

// Modes 1 New Password, 2 Secure system, 3 Open system (the menu dialogs),
// 33 the editor's unlock check, 34 the exam file service's examiner check.
void ExaminerService(core::App& app, int mode, int& secured, std::string& password);

}  // namespace examiner
