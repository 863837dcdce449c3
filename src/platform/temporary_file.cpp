#include "platform/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

namespace platform {

namespace {

std::string RandomSuffix() {
  std::random_device device;
  const std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) | device();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

int CreateTemporaryFile(const std::filesystem::path& folder, std::string_view prefix, unsigned mode,
                        std::filesystem::path& temporary) {
  constexpr int kAttempts = 16;
  for (int i = 0; i < kAttempts; ++i) {
    temporary = folder / (std::string(prefix) + RandomSuffix());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                          std::string& error) {
  const int fd =
      CreateTemporaryFile(target.parent_path(), "." + target.filename().string() + ".part-", 0666, temporary);
  if (fd < 0) error = std::generic_category().message(errno);
  return fd;
}

std::unique_ptr<PendingFile> PendingFile::Create(const std::filesystem::path& target, std::string_view bytes,
                                                 std::string& error) {
  std::filesystem::path temporary;
  const int fd = CreateTemporaryBeside(target, temporary, error);
  if (fd < 0) return nullptr;
  std::unique_ptr<PendingFile> file(new PendingFile(target, temporary));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  const bool complete = done == bytes.size() && ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  if (!complete) {
    error = std::generic_category().message(saved);
    return nullptr;
  }
  return file;
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

bool ReplaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::string& error) {
  std::error_code renameError;
  std::filesystem::rename(temporary, target, renameError);
  if (renameError) error = renameError.message();
  return !renameError;
}

bool PendingFile::Commit(std::string& error) {
  committed_ = ReplaceWith(temporary_, target_, error);
  return committed_;
}

}  // namespace platform
