#pragma once
// Files in the program's working directory, named by DOS names ("LESSON1.MOR").
//
// Reading finds a file whatever its case on disk (lesson1.mor); new files get
// the name as given (callers upper-case it). Every operation answers with
// kNoError or the error number the error trap knows (53 not found, 64 bad
// name, 75 a directory or other access error, 57 device error, 61 disk full,
// 70 denied).
// Whole-file writes go through a temporary file of a fresh name and a rename,
// so a crash or a full disk never leaves a half-written file behind, and
// whatever sits at the target (a symlink planted by someone else included) is
// replaced rather than written through.
//
// Only regular files inside the folder are read: a pipe, a device, a
// directory or a symlink leading out of the folder counts as not found, so a
// planted name can neither hang the program nor show a file from elsewhere.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace platform {

class FileSystem {
 public:
  // Files larger than this are refused as out of memory (7) rather than read.
  static constexpr std::uintmax_t kMaxReadBytes = std::uintmax_t{64} * 1024 * 1024;

  explicit FileSystem(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }
  // Whether the folder is still there: removed, or replaced by something
  // else, it takes every file in it along.
  bool FolderPresent() const;

  // Who may read a written file besides its owner.
  enum class Sharing { kEveryone, kOwnerOnly };

  // Temporary files are named with this prefix; its leading dot is no DOS
  // name character, so no name a user types can meet one.
  static constexpr std::string_view kTemporaryPrefix = ".morse-save-";

  Result<std::string> ReadFile(std::string_view name) const;
  ErrorNumber WriteFile(std::string_view name, std::string_view bytes, Sharing sharing = Sharing::kEveryone);
  ErrorNumber AppendFile(std::string_view name, std::string_view bytes);
  ErrorNumber RemoveFile(std::string_view name);
  // Length in bytes; 53 when the file does not exist or could not be read
  // (see above), 75 for a directory.
  Result<std::uintmax_t> FileLength(std::string_view name) const;
  bool Exists(std::string_view name) const;

  // The names of the readable files in the directory whose extension is ext
  // (any case), in the directory's own order, as they are on disk.
  std::vector<std::string> ListNames(std::string_view ext) const;

  // Removes the temporary files a crashed run left behind. A file younger
  // than a minute may belong to another instance still writing it and stays.
  void RemoveStaleTemporaries() const;

  // Makes every write fail with the error the fault gives for the name
  // (kNoError lets the write go on), after the temporary file was made: how
  // tests bring about a full disk or a read-only folder. Empty removes it.
  void InjectWriteFault(std::function<ErrorNumber(std::string_view name)> fault) {
    writeFault_ = std::move(fault);
  }

  // The path a DOS name refers to: an existing file of any case, else the
  // name as given. Fails with 64 for names the file system cannot take.
  Result<std::filesystem::path> Resolve(std::string_view name) const;

 private:
  // The path of a file that may be read, else the error to report.
  Result<std::filesystem::path> ResolveReadable(std::string_view name) const;

  std::filesystem::path root_;
  std::function<ErrorNumber(std::string_view name)> writeFault_;
};

// Maps an errno value onto the program's error numbers.
ErrorNumber ErrorNumberFromErrno(int err);

}  // namespace platform
