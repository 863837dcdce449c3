#pragma once
#include "core/app.h"

namespace exams {

// Files -> Exam Files: review a saved result behind the examiner's password.
void ExamFileService(core::App& app);

}  // namespace exams
