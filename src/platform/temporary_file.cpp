/*
 * Writes files under a fresh hidden name beside their target and later renames them over it, one
 * at a time or as a group that lands all together or not at all. PendingFile::Create gets a
 * descriptor from CreateTemporaryBeside, which first clears stale part files, then writes and
 * fsyncs the bytes. CommitTogether calls Place for each file and records how it landed, so that
 * TakeBack can undo the earlier ones in reverse order when a later one fails. A PendingFile never
 * marked committed unlinks its temporary name in its destructor.
 */
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kPartMark = ".part-";
// The suffix is a 64-bit value in hex, so it is always 16 digits, and IsPartName checks for
// exactly that length.
constexpr std::size_t kSuffixDigits = 16;
// A part file whose modification time is more than this many seconds old counts as abandoned.
constexpr std::time_t kLiveSeconds = 60;

std::string RandomSuffix() {
  std::random_device device;
  // Two draws fill the high and low halves of the 64-bit value.
  const std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) | device();
  char text[kSuffixDigits + 1];
  // %016llx pads with zeros, so 0x1f becomes "000000000000001f": always 16 lowercase digits, which
  // fill the buffer along with the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// ".NAME.part-" and the suffix RandomSuffix makes, for any NAME.
bool IsPartName(std::string_view name) {
  // The shortest match is 24 bytes: the dot, a one-character name, the 6-byte mark and 16 digits,
  // as in ".a.part-" followed by the suffix.
  if (name.size() < 2 + kPartMark.size() + kSuffixDigits || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffixDigits);
  // Upper-case hex is rejected, which matches what snprintf produced.
  if (suffix.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  return name.substr(name.size() - kSuffixDigits - kPartMark.size(), kPartMark.size()) == kPartMark;
}

// The standard text for an errno value.
std::string ErrnoText(int err) { return std::generic_category().message(err); }

}  // namespace

int CreateTemporaryFile(const std::filesystem::path& folder, std::string_view prefix, unsigned mode,
                        std::filesystem::path& temporary) {
  constexpr int kAttempts = 16;
  for (int i = 0; i < kAttempts; ++i) {
    temporary = folder / (std::string(prefix) + RandomSuffix());
    // O_CREAT with O_EXCL fails with EEXIST when the name is taken, even by a link, so an existing
    // file is never opened. The umask is applied to mode.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name clash leads to another try with a new suffix. Success and every other error
    // return at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void RemoveStalePartFiles(const std::filesystem::path& folder) {
  const std::time_t now = std::time(nullptr);
  std::error_code ec;
  // A target given as a bare name has an empty parent path, which means the current folder.
  const std::filesystem::path where = folder.empty() ? "." : folder;
  // The error_code overloads make an unreadable folder or a failed step end the scan quietly
  // instead of throwing.
  for (std::filesystem::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (!IsPartName(path.filename().native())) continue;
    struct stat info {};
    // lstat does not follow a link that carries a part name, so only regular files are deleted.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // The age must be strictly greater: a file written 61 s ago is removed, one written 60 s ago
    // is kept. A failed unlink is ignored.
    if (now - info.st_mtime > kLiveSeconds) ::unlink(path.c_str());
  }
}

int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                          std::string& error) {
  RemoveStalePartFiles(target.parent_path());
  // For "data/notes.txt" this gives "data/.notes.txt.part-" plus the suffix, a name IsPartName
  // recognises, so a later run can clean it up.
  const int fd = CreateTemporaryFile(
      target.parent_path(), "." + target.filename().string() + std::string(kPartMark), 0666, temporary);
  if (fd < 0) error = ErrnoText(errno);
  return fd;
}

// lstat looks at the name itself, and stat then follows a link to judge what the link points to.
std::string ReplaceProblem(const std::filesystem::path& target) {
  struct stat info {};
  // Nothing there: a name that cannot be reached is for the write to report.
  if (::lstat(target.c_str(), &info) != 0) return "";
  if (S_ISREG(info.st_mode)) return "";
  // When the link resolves, stat overwrites info with the file it points to, so the next checks
  // classify that file.
  if (S_ISLNK(info.st_mode) && ::stat(target.c_str(), &info) != 0) return "it is a link to nothing";
  if (S_ISREG(info.st_mode)) return "";
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  return "it is not a regular file";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat infoA {};
  struct stat infoB {};
  // Matching device and inode numbers mean one file, however it was reached.
  if (::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0)
    return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
  std::error_code errorA;
  std::error_code errorB;
  const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, errorA);
  const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, errorB);
  // When canonicalisation fails, only a lexical comparison of the two paths remains.
  if (errorA || errorB) return a.lexically_normal() == b.lexically_normal();
  return canonicalA == canonicalB;
}

std::unique_ptr<PendingFile> PendingFile::Create(const std::filesystem::path& target, std::string_view bytes,
                                                 std::string& error) {
  std::filesystem::path temporary;
  const int fd = CreateTemporaryBeside(target, temporary, error);
  if (fd < 0) return nullptr;
  // The object exists before any byte is written, so each nullptr return destroys it, and the
  // destructor unlinks the partial file.
  std::unique_ptr<PendingFile> file(new PendingFile(target, temporary));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A failed or zero-length write ends the loop, and the shortfall marks the file as incomplete.
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  // fsync runs only after every byte is written, so the data is on disk before a rename can show
  // it under the target's name.
  const bool complete = done == bytes.size() && ::fsync(fd) == 0;
  // errno is saved because close may overwrite it.
  const int saved = errno;
  ::close(fd);
  if (!complete) {
    error = ErrnoText(saved);
    return nullptr;
  }
  return file;
}

std::unique_ptr<PendingFile> PendingFile::Adopt(std::filesystem::path target,
                                                std::filesystem::path temporary) {
  // The adopted temporary belongs to the object from now on, and it is unlinked unless committed.
  return std::unique_ptr<PendingFile>(new PendingFile(std::move(target), std::move(temporary)));
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

// A group of one gets the same rollback and error text as a group.
bool PendingFile::Commit(std::string& error) { return CommitTogether({this}, error); }

namespace {

// How a file was put in place, so that it can be taken back.
enum class Placed {
  kCreated,   // nothing was at the target
  kSwapped,   // the old file now sits at the temporary name
  kReplaced,  // a file system that cannot swap: nothing to take back
};

bool Swap(const std::filesystem::path& a, const std::filesystem::path& b) {
  // RENAME_EXCHANGE swaps the two names atomically and fails unless both exist. renameat2 is
  // Linux-specific.
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Puts the temporary in place of the target; nothing, with errno set, when
// it cannot.
std::optional<Placed> Place(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (Swap(temporary, target)) {
    // Whatever came to the target since it was checked must not be lost.
    struct stat info {};
    // After the swap, the temporary name holds what was at the target. A folder found there is
    // swapped back and reported as EISDIR.
    if (::lstat(temporary.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      Swap(temporary, target);
      errno = EISDIR;
      return std::nullopt;
    }
    return Placed::kSwapped;
  }
  // The exchange fails with ENOENT when the target is missing. RENAME_NOREPLACE then refuses a
  // file that appeared in the meantime instead of overwriting it.
  if (errno == ENOENT &&
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return Placed::kCreated;
  }
  // A file system that knows neither way (NFS): a plain rename, which cannot
  // be taken back.
  if (errno == EINVAL && ::rename(temporary.c_str(), target.c_str()) == 0) return Placed::kReplaced;
  // errno is still the one the last failed call left.
  return std::nullopt;
}

void TakeBack(Placed placed, const std::filesystem::path& temporary, const std::filesystem::path& target) {
  switch (placed) {
    // Moving the new file back to its temporary name leaves the target absent again. The
    // destructor later deletes the file, because committed_ stays false.
    case Placed::kCreated: ::rename(target.c_str(), temporary.c_str()); break;
    // Exchanging again puts the old file back at the target and the new one at the temporary name.
    case Placed::kSwapped: Swap(temporary, target); break;
    case Placed::kReplaced: break;
  }
}

}  // namespace

bool PendingFile::CommitTogether(const std::vector<PendingFile*>& files, std::string& error) {
  std::vector<std::pair<PendingFile*, Placed>> placed;
  for (PendingFile* file : files) {
    if (file == nullptr) continue;
    const std::optional<Placed> how = Place(file->temporary_, file->target_);
    if (!how) {
      // errno is saved before the string work below can change it.
      const int err = errno;
      error = file->target_.string() + ": " + ErrnoText(err);
      // Reverse order undoes the most recent placement first. No file is marked committed, so
      // every temporary is deleted later.
      for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        TakeBack(it->second, it->first->temporary_, it->first->target_);
      return false;
    }
    placed.emplace_back(file, *how);
  }
  for (const auto& [file, how] : placed) {
    // After a swap, the temporary name holds the target's old contents, which are removed only
    // once every file is in place.
    if (how == Placed::kSwapped) ::unlink(file->temporary_.c_str());
    // This stops the destructor from unlinking a temporary name that is now gone or already
    // removed.
    file->committed_ = true;
  }
  return true;
}

}  // namespace platform
