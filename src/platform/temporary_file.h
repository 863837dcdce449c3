#pragma once
// Files written beside their target under a fresh name and renamed over it
// once complete: a failure or an interruption leaves the target as it was
// and no partial file behind.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Creates a new, empty file in `folder` named `prefix` and 16 random hex
// digits, exclusively and never through a link, with `mode` (less the
// umask). Returns its descriptor, or -1 with errno set.
int CreateTemporaryFile(const std::filesystem::path& folder, std::string_view prefix, unsigned mode,
                        std::filesystem::path& temporary);
// One beside `target` (same folder, so the final rename stays within one
// file system), named after it: ".NAME.part-…". -1, with `error` saying
// why, when it cannot be made.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                          std::string& error);

// Renames the finished temporary file over its target; false, with `error`
// set, when it cannot.
bool ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::string& error);

// Bytes waiting beside their target until committed.
class PendingFile {
 public:
  // Nothing, with `error` set, when the bytes cannot be written.
  static std::unique_ptr<PendingFile> Create(const std::filesystem::path& target, std::string_view bytes,
                                             std::string& error);
  ~PendingFile();  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Commit(std::string& error);

 private:
  PendingFile(std::filesystem::path target, std::filesystem::path temporary)
      : target_(std::move(target)), temporary_(std::move(temporary)) {}
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace platform
