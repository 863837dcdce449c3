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

// Writes all of bytes to fd; 0 or an error number.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorNumberFromErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return kNoError;
}

}  // namespace

int ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case EISDIR: return kPathFileAccessError;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case ENOTDIR: return kPathNotFound;
    case EIO: return kDeviceIoError;
    case ENOMEM: return kOutOfMemory;
    default: return kPathFileAccessError;
  }
}

FileSystem::FileSystem(fs::path root) : root_(std::move(root)) {}

int FileSystem::Resolve(std::string_view name, fs::path& path) const {
  if (!ValidName(name)) return kBadFileName;
  path = root_ / std::string(name);
  std::error_code ec;
  if (fs::exists(path, ec)) return kNoError;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), name)) {
      path = it->path();
      return kNoError;
    }
  }
  path = root_ / std::string(name);
  return kNoError;
}

int FileSystem::ReadFile(std::string_view name, std::string& bytes) const {
  fs::path path;
  if (int err = Resolve(name, path)) return err;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorNumberFromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = ErrorNumberFromErrno(errno);
    ::close(fd);
    return err;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kPathFileAccessError;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno == EISDIR ? kPathFileAccessError : ErrorNumberFromErrno(errno);
      ::close(fd);
      return err == kFileNotFound ? kDeviceIoError : err;
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxReadBytes) {
      ::close(fd);
      return kOutOfMemory;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  bytes = std::move(data);
  return kNoError;
}

int FileSystem::WriteFile(std::string_view name, std::string_view bytes) {
  fs::path path;
  if (int err = Resolve(name, path)) return err;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return kPathFileAccessError;
  fs::path temp = path;
  temp += ".tmp~";
  // Keep the permissions of a file being replaced (MORSE.DAT is owner-only).
  mode_t mode = 0644;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return ErrorNumberFromErrno(errno);
  int err = WriteAll(fd, bytes);
  if (err == kNoError && ::fsync(fd) != 0) err = ErrorNumberFromErrno(errno);
  if (::close(fd) != 0 && err == kNoError) err = ErrorNumberFromErrno(errno);
  if (err == kNoError && ::rename(temp.c_str(), path.c_str()) != 0) err = ErrorNumberFromErrno(errno);
  if (err != kNoError) ::unlink(temp.c_str());
  return err;
}

int FileSystem::AppendFile(std::string_view name, std::string_view bytes) {
  fs::path path;
  if (int err = Resolve(name, path)) return err;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return kPathFileAccessError;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return ErrorNumberFromErrno(errno);
  int err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == kNoError) err = ErrorNumberFromErrno(errno);
  return err;
}

int FileSystem::RemoveFile(std::string_view name) {
  fs::path path;
  if (int err = Resolve(name, path)) return err;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return kPathFileAccessError;
  if (::unlink(path.c_str()) != 0) return ErrorNumberFromErrno(errno);
  return kNoError;
}

int FileSystem::FileLength(std::string_view name, std::uintmax_t& length) const {
  fs::path path;
  if (int err = Resolve(name, path)) return err;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return ErrorNumberFromErrno(errno);
  if (S_ISDIR(info.st_mode)) return kPathFileAccessError;
  length = static_cast<std::uintmax_t>(info.st_size);
  return kNoError;
}

bool FileSystem::Exists(std::string_view name) const {
  std::uintmax_t length = 0;
  return FileLength(name, length) == kNoError;
}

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
