#pragma once
#include <string>

#include "core/app.h"

namespace ui {

// The full-screen editor over rows top..bottom, text columns left..right-1.
// fileName: "" a test answer (saved as a result file), "x" a new practice
// file, or an existing file's name (saved back into it).
void EditText(core::App& app, int top, int bottom, int left, int right, std::string& text,
              std::string& fileName);

}  // namespace ui
