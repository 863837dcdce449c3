#pragma once
// Files written beside their target under a fresh name and renamed over it
// once complete: a failure or an interruption leaves the target as it was
// and no partial file behind.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Creates a new, empty file in `folder` named `prefix` and 16 random hex
// digits, exclusively and never through a link, with `mode` (less the
// umask). Returns its descriptor, or -1 with errno set.
int CreateTemporaryFile(const std::filesystem::path& folder, std::string_view prefix, unsigned mode,
                        std::filesystem::path& temporary);
// One beside `target` (same folder, so the final rename stays within one
// file system), named after it: ".NAME.part-…". -1, with `error` saying
// why, when it cannot be made. Such files that a killed run left in that
// folder, untouched for a minute, are removed first.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                          std::string& error);
// Removes the ".NAME.part-…" files in `folder` whose last change is more
// than a minute old; a younger one may belong to a run still writing it.
void RemoveStalePartFiles(const std::filesystem::path& folder);

// Why `target` must not be replaced, empty when it may: only a regular
// file, a symlink to one, or nothing at all is put in place of; a folder, a
// device, a pipe or a dangling link is left alone.
std::string ReplaceProblem(const std::filesystem::path& target);
// Whether two names lead to one file: the same file when both exist, else
// the same path once links and "." and ".." are resolved.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Bytes waiting beside their target until committed.
class PendingFile {
 public:
  // Nothing, with `error` set, when the bytes cannot be written.
  static std::unique_ptr<PendingFile> Create(const std::filesystem::path& target, std::string_view bytes,
                                             std::string& error);
  // Takes over a temporary file already finished beside its target.
  static std::unique_ptr<PendingFile> Adopt(std::filesystem::path target, std::filesystem::path temporary);
  ~PendingFile();  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Commit(std::string& error);
  // Puts every file (nulls are skipped) in place of its target, or none:
  // when one cannot be, those already put in place are taken back and their
  // targets hold what they held before. `error` is then the target that
  // failed and why ("NAME: reason").
  static bool CommitTogether(const std::vector<PendingFile*>& files, std::string& error);

  const std::filesystem::path& Target() const { return target_; }

 private:
  PendingFile(std::filesystem::path target, std::filesystem::path temporary)
      : target_(std::move(target)), temporary_(std::move(temporary)) {}
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace platform
