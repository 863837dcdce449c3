#pragma once
#include <string_view>

#include "shell/app.h"

namespace files {

void FileTypingService(shell::App& app);
// mode "Ed" edits, anything else views.
void FileViewService(shell::App& app, std::string_view mode);
void FilePrintService(shell::App& app);
void FileDeleteService(shell::App& app);

}  // namespace files
