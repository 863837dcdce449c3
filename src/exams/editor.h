#pragma once
#include <string>

#include "shell/app.h"

namespace exams {

// The full-screen editor over rows top..bottom, text columns left..right-1.
// fileName: "" a test answer (saved as a result file), "x" a new practice
// file, or an existing file's name (saved back into it).
void EditText(shell::App& app, int top, int bottom, int left, int right, std::string& text,
              std::string& fileName);

}  // namespace exams
