/*
 * Maps DOS-style names onto paths in one root folder, then reads, writes, appends, removes and
 * lists files there, reporting failures as ErrorNumber values. Resolve checks a name and finds a
 * case-insensitive match. ResolveReadable adds the confinement and regular-file checks that
 * ReadFile, FileLength and ListNames rely on. WriteFile, AppendFile and RemoveFile use Resolve
 * alone.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <optional>
#include <system_error>

#include "platform/errors.h"
#include "platform/temporary_file.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The unsigned char cast keeps std::toupper defined for bytes above 127; the comparison goes
    // byte by byte.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool ValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.size() > 255) return false;
  // The two-character view puts the NUL into the searched set; a plain literal would end before
  // it.
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Writes all of bytes to fd.
ErrorNumber WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  // Short writes resume at done and EINTR retries; empty bytes make no write call at all.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorNumberFromErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return ErrorNumber::kNoError;
}

}  // namespace

ErrorNumber ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT: return ErrorNumber::kFileNotFound;
    case EISDIR: return ErrorNumber::kPathFileAccessError;
    case ENOSPC:
    case EDQUOT: return ErrorNumber::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorNumber::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return ErrorNumber::kBadFileName;
    case ENOTDIR: return ErrorNumber::kPathNotFound;
    case EIO: return ErrorNumber::kDeviceIoError;
    case ENOMEM: return ErrorNumber::kOutOfMemory;
    default: return ErrorNumber::kPathFileAccessError;
  }
}

FileSystem::FileSystem(fs::path root) : root_(std::move(root)) {}

bool FileSystem::FolderPresent() const {
  std::error_code ec;
  return fs::is_directory(root_, ec);
}

Result<fs::path> FileSystem::Resolve(std::string_view name) const {
  if (!ValidName(name)) return {ErrorNumber::kBadFileName};
  const fs::path given = root_ / std::string(name);
  std::error_code ec;
  // The exact name wins; otherwise the first case-insensitive match in directory order is used.
  // With no match, or an unreadable folder, the given path comes back with kNoError.
  if (fs::exists(given, ec)) return {ErrorNumber::kNoError, given};
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), name)) return {ErrorNumber::kNoError, it->path()};
  }
  return {ErrorNumber::kNoError, given};
}

namespace {

// The canonical form of path, or nothing when it cannot be had (a dangling
// symlink, a loop).
std::optional<fs::path> Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

bool Inside(const fs::path& path, const fs::path& folder) {
  const std::string& text = path.native();
  const std::string& prefix = folder.native();
  // The path must be strictly longer than the folder and continue with a separator, so /a/lessons2
  // is not inside /a/lessons and the folder itself is not inside. The back() test covers a folder
  // that is "/" itself.
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  return prefix.back() == '/' || text[prefix.size()] == '/';
}

}  // namespace

Result<fs::path> FileSystem::ResolveReadable(std::string_view name) const {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return path;
  struct stat info {};
  // lstat runs first so that a missing name reports its own errno, ENOENT giving 53, before
  // canonicalising.
  if (::lstat(path.value.c_str(), &info) != 0) return {ErrorNumberFromErrno(errno)};
  const std::optional<fs::path> canonical = Canonical(path.value);
  const std::optional<fs::path> folder = Canonical(root_);
  // Canonical follows every symlink, so a link that dangles, loops or leads outside the folder is
  // reported as 53.
  if (!canonical || !folder || !Inside(*canonical, *folder)) return {ErrorNumber::kFileNotFound};
  if (::stat(canonical->c_str(), &info) != 0) return {ErrorNumberFromErrno(errno)};
  if (S_ISDIR(info.st_mode)) return {ErrorNumber::kPathFileAccessError};
  if (!S_ISREG(info.st_mode)) return {ErrorNumber::kFileNotFound};
  return {ErrorNumber::kNoError, *canonical};
}

Result<std::string> FileSystem::ReadFile(std::string_view name) const {
  const Result<fs::path> path = ResolveReadable(name);
  // A directory is no file to read either.
  if (path.error == ErrorNumber::kPathFileAccessError) return {ErrorNumber::kFileNotFound};
  if (!path.Ok()) return {path.error};
  // Without blocking and without following a symlink put in place since the
  // check above: whatever is opened must still be a regular file.
  const int fd = ::open(path.value.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  // ELOOP, which O_NOFOLLOW gives when the last component is a symlink, is reported as 53, like
  // any other file that may not be read.
  if (fd < 0) return {errno == ELOOP ? ErrorNumber::kFileNotFound : ErrorNumberFromErrno(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const ErrorNumber err = ErrorNumberFromErrno(errno);
    ::close(fd);
    return {err};
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return {ErrorNumber::kFileNotFound};
  }
  // The size is checked on the open descriptor before any read; anything above kMaxReadBytes gives
  // 7.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxReadBytes) {
    ::close(fd);
    return {ErrorNumber::kOutOfMemory};
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const ErrorNumber err = ErrorNumberFromErrno(errno);
      ::close(fd);
      // The file was already open, so an error that would read as not found is reported as 57
      // instead.
      return {err == ErrorNumber::kFileNotFound ? ErrorNumber::kDeviceIoError : err};
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxReadBytes) {
      ::close(fd);
      return {ErrorNumber::kOutOfMemory};
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return {ErrorNumber::kNoError, std::move(data)};
}

ErrorNumber FileSystem::WriteFile(std::string_view name, std::string_view bytes, Sharing sharing) {
  const Result<fs::path> resolved = Resolve(name);
  if (!resolved.Ok()) return resolved.error;
  const fs::path& path = resolved.value;
  struct stat info {};
  // A directory at the target gives 75; lstat does not follow a symlink, so a link there is
  // replaced by the rename.
  if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ErrorNumber::kPathFileAccessError;
  fs::path temp;
  // Owner-only until the final mode is set on the descriptor.
  const int fd = CreateTemporaryFile(path.parent_path(), kTemporaryPrefix, 0600, temp);
  // The temporary file is made in the target's own folder, so the rename stays within one file
  // system. A failure here leaves nothing to clean up.
  if (fd < 0) return ErrorNumberFromErrno(errno);
  const mode_t mode = sharing == Sharing::kOwnerOnly ? 0600 : 0644;
  // The injected fault runs after the temporary file exists, so tests also exercise the unlink at
  // the end.
  ErrorNumber err = writeFault_ ? writeFault_(name) : ErrorNumber::kNoError;
  if (err == ErrorNumber::kNoError && ::fchmod(fd, mode) != 0) err = ErrorNumberFromErrno(errno);
  if (err == ErrorNumber::kNoError) err = WriteAll(fd, bytes);
  // Each step runs only while all before it succeeded; fsync puts the bytes on disk before the
  // rename shows them under the name.
  if (err == ErrorNumber::kNoError && ::fsync(fd) != 0) err = ErrorNumberFromErrno(errno);
  if (::close(fd) != 0 && err == ErrorNumber::kNoError) err = ErrorNumberFromErrno(errno);
  // The rename replaces whatever is at the target, a symlink included, and
  // never writes through it.
  if (err == ErrorNumber::kNoError && ::rename(temp.c_str(), path.c_str()) != 0)
    err = ErrorNumberFromErrno(errno);
  // Any failure removes the temporary file, and the target keeps its old contents.
  if (err != ErrorNumber::kNoError) ::unlink(temp.c_str());
  return err;
}

ErrorNumber FileSystem::AppendFile(std::string_view name, std::string_view bytes) {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return path.error;
  std::error_code ec;
  if (fs::is_directory(path.value, ec)) return ErrorNumber::kPathFileAccessError;
  const int fd =
      ::open(path.value.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
  // O_NOFOLLOW refuses a symlink at the name with ELOOP, reported here as 70 rather than 53. Mode
  // 0644 applies only when the file is created.
  if (fd < 0) return errno == ELOOP ? ErrorNumber::kPermissionDenied : ErrorNumberFromErrno(errno);
  struct stat info {};
  ErrorNumber err = ErrorNumber::kNoError;
  // Anything opened that is not a regular file, such as a device, is refused with 70 before a byte
  // is written.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) err = ErrorNumber::kPermissionDenied;
  if (err == ErrorNumber::kNoError) err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == ErrorNumber::kNoError) err = ErrorNumberFromErrno(errno);
  return err;
}

ErrorNumber FileSystem::RemoveFile(std::string_view name) {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return path.error;
  std::error_code ec;
  // A directory is refused with 75; unlink on a symlink removes the link itself.
  if (fs::is_directory(path.value, ec)) return ErrorNumber::kPathFileAccessError;
  if (::unlink(path.value.c_str()) != 0) return ErrorNumberFromErrno(errno);
  return ErrorNumber::kNoError;
}

Result<std::uintmax_t> FileSystem::FileLength(std::string_view name) const {
  const Result<fs::path> path = ResolveReadable(name);
  if (!path.Ok()) return {path.error};
  struct stat info {};
  if (::stat(path.value.c_str(), &info) != 0) return {ErrorNumberFromErrno(errno)};
  return {ErrorNumber::kNoError, static_cast<std::uintmax_t>(info.st_size)};
}

bool FileSystem::Exists(std::string_view name) const { return FileLength(name).Ok(); }

std::vector<std::string> FileSystem::ListNames(std::string_view ext) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    // The extension is whatever follows the last dot, so "A.B.MOR" matches "MOR", and names
    // without a dot are skipped.
    if (!SameIgnoringCase(std::string_view(name).substr(dot + 1), ext)) continue;
    // Each name must pass ResolveReadable, so directories, pipes and symlinks leading out of the
    // folder are left out. A directory read error ends the list early.
    if (ResolveReadable(name).Ok()) names.push_back(name);
  }
  return names;
}

void FileSystem::RemoveStaleTemporaries() const {
  constexpr std::time_t kLiveSeconds = 60;
  const std::time_t now = std::time(nullptr);
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!path.filename().native().starts_with(kTemporaryPrefix)) continue;
    struct stat info {};
    // lstat judges a symlink by itself; directories and entries that cannot be stat'ed are
    // skipped.
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    // Age comes from the modification time, so a file written within the last 60 s stays; unlink
    // failures are ignored.
    if (now - info.st_mtime > kLiveSeconds) ::unlink(path.c_str());
  }
}

}  // namespace platform
