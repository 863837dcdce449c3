#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/files.h"

namespace files {

// The files a choice is made from; the extension is added to the name.
enum class FileChoice {
  kPracticeFile = 25,  // *.MOR
  kResultFile = 28,    // *.MRR
};

// The files a listing shows.
enum class FileListing {
  kPracticeFiles = 26,  // *.MOR
  kResultFiles = 27,    // *.MRR
};

// A name picked from the list or typed; the chooser never checks that it
// exists.
struct ChosenFile {
  std::string base;       // upper-cased as far as the name check went; empty when blank
  std::string extension;  // "MOR" or "MRR"
  // The name check refused it and has shown its message. Most services ask
  // again; some go on with the name.
  bool refused = false;

  std::string FileName() const { return base + "." + extension; }
};

// Lists the files and lets the student pick one with the arrows or type a
// name; nothing when the student leaves with Esc.
std::optional<ChosenFile> ChooseFile(core::App& app, FileChoice choice);
// Lists the files, page by page, and reads no key but between pages.
void ListFiles(core::App& app, FileListing listing);
// Only writes DIR.DIR, for the practice files.
void CaptureFileList(core::App& app);
void FileListService(core::App& app);
// DIR.DIR's text for the files with extension ext, in the directory listing's
// column layout (name in columns 1-8, extension in 10-12).
std::string DirectoryListing(const platform::FileSystem& fs, std::string_view ext);

}  // namespace files
