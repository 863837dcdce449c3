#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/errors.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool ValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.size() > 255) return false;
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Writes all of bytes to fd.
ErrorNumber WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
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

Result<fs::path> FileSystem::Resolve(std::string_view name) const {
  if (!ValidName(name)) return {ErrorNumber::kBadFileName};
  const fs::path given = root_ / std::string(name);
  std::error_code ec;
  if (fs::exists(given, ec)) return {ErrorNumber::kNoError, given};
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), name)) return {ErrorNumber::kNoError, it->path()};
  }
  return {ErrorNumber::kNoError, given};
}

Result<std::string> FileSystem::ReadFile(std::string_view name) const {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return {path.error};
  const int fd = ::open(path.value.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {ErrorNumberFromErrno(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const ErrorNumber err = ErrorNumberFromErrno(errno);
    ::close(fd);
    return {err};
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {ErrorNumber::kPathFileAccessError};
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const ErrorNumber err =
          errno == EISDIR ? ErrorNumber::kPathFileAccessError : ErrorNumberFromErrno(errno);
      ::close(fd);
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

ErrorNumber FileSystem::WriteFile(std::string_view name, std::string_view bytes) {
  const Result<fs::path> resolved = Resolve(name);
  if (!resolved.Ok()) return resolved.error;
  const fs::path& path = resolved.value;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return ErrorNumber::kPathFileAccessError;
  fs::path temp = path;
  temp += ".tmp~";
  // Keep the permissions of a file being replaced (MORSE.DAT is owner-only).
  mode_t mode = 0644;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return ErrorNumberFromErrno(errno);
  ErrorNumber err = WriteAll(fd, bytes);
  if (err == ErrorNumber::kNoError && ::fsync(fd) != 0) err = ErrorNumberFromErrno(errno);
  if (::close(fd) != 0 && err == ErrorNumber::kNoError) err = ErrorNumberFromErrno(errno);
  if (err == ErrorNumber::kNoError && ::rename(temp.c_str(), path.c_str()) != 0)
    err = ErrorNumberFromErrno(errno);
  if (err != ErrorNumber::kNoError) ::unlink(temp.c_str());
  return err;
}

ErrorNumber FileSystem::AppendFile(std::string_view name, std::string_view bytes) {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return path.error;
  std::error_code ec;
  if (fs::is_directory(path.value, ec)) return ErrorNumber::kPathFileAccessError;
  const int fd = ::open(path.value.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return ErrorNumberFromErrno(errno);
  ErrorNumber err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == ErrorNumber::kNoError) err = ErrorNumberFromErrno(errno);
  return err;
}

ErrorNumber FileSystem::RemoveFile(std::string_view name) {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return path.error;
  std::error_code ec;
  if (fs::is_directory(path.value, ec)) return ErrorNumber::kPathFileAccessError;
  if (::unlink(path.value.c_str()) != 0) return ErrorNumberFromErrno(errno);
  return ErrorNumber::kNoError;
}

Result<std::uintmax_t> FileSystem::FileLength(std::string_view name) const {
  const Result<fs::path> path = Resolve(name);
  if (!path.Ok()) return {path.error};
  struct stat info {};
  if (::stat(path.value.c_str(), &info) != 0) return {ErrorNumberFromErrno(errno)};
  if (S_ISDIR(info.st_mode)) return {ErrorNumber::kPathFileAccessError};
  return {ErrorNumber::kNoError, static_cast<std::uintmax_t>(info.st_size)};
}

bool FileSystem::Exists(std::string_view name) const { return FileLength(name).Ok(); }

std::vector<std::string> FileSystem::ListNames(std::string_view ext) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    const std::string name = it->path().filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    if (SameIgnoringCase(std::string_view(name).substr(dot + 1), ext)) names.push_back(name);
  }
  return names;
}

}  // namespace platform
