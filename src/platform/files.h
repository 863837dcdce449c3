#pragma once
// Files in the program's working directory, named by DOS names ("LESSON1.MOR").
//
// Reading finds a file whatever its case on disk (lesson1.mor); new files get
// the name as given (callers upper-case it). Every operation answers with
// kNoError or the error number the error trap knows (53 not found, 64 bad
// name, 75 a directory or other access error, 57 device error, 61 disk full,
// 70 denied).
// Whole-file writes go through a temporary file and a rename, so a crash or a
// full disk never leaves a half-written file behind.

#include <cstdint>
#include <filesystem>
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

  Result<std::string> ReadFile(std::string_view name) const;
  ErrorNumber WriteFile(std::string_view name, std::string_view bytes);
  ErrorNumber AppendFile(std::string_view name, std::string_view bytes);
  ErrorNumber RemoveFile(std::string_view name);
  // Length in bytes; 53 when the file does not exist.
  Result<std::uintmax_t> FileLength(std::string_view name) const;
  bool Exists(std::string_view name) const;

  // The names of the regular files in the directory whose extension is ext
  // (any case), in the directory's own order, as they are on disk.
  std::vector<std::string> ListNames(std::string_view ext) const;

  // The path a DOS name refers to: an existing file of any case, else the
  // name as given. Fails with 64 for names the file system cannot take.
  Result<std::filesystem::path> Resolve(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// Maps an errno value onto the program's error numbers.
ErrorNumber ErrorNumberFromErrno(int err);

}  // namespace platform
