#pragma once
#include <string_view>

#include "core/app.h"

namespace files {

void FileTypingService(core::App& app);
// mode "Ed" edits, anything else views.
void FileViewService(core::App& app, std::string_view mode);
void FilePrintService(core::App& app);
void FileDeleteService(core::App& app);

}  // namespace files
