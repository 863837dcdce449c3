#pragma once
#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/files.h"

namespace files {

// 25 choose a practice file, 26 list practice files, 27 list result files,
// 28 choose a result file; any other code only writes DIR.DIR. Sets
// app.chosenFile and app.errorState.
void ChooseFile(core::App& app, int code);
void FileListService(core::App& app);
// DIR.DIR's text for the files with extension ext, in the directory listing's
// column layout (name in columns 1-8, extension in 10-12).
std::string DirectoryListing(const platform::FileSystem& fs, std::string_view ext);

}  // namespace files
