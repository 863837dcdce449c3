#pragma once

#include "core/app.h"

namespace files {

void FileTypingService(core::App& app);
enum class FileView { kShow, kEdit };

// Files -> View shows a practice file; Files -> Edit contents edits it.
void FileViewService(core::App& app, FileView view);
void FilePrintService(core::App& app);
void FileDeleteService(core::App& app);

}  // namespace files
