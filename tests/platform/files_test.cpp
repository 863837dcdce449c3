/*
 * Exercises FileSystem's writes, reads and stale-temporary cleanup in a scratch folder under the
 * system temporary directory. The fixture also places a file beside the working folder that no
 * operation may alter. Each test builds a FileSystem rooted at the working folder and plants odd
 * entries at a target name: symlinks, pipes, devices, directories or loose modes. It then checks
 * the result code, the target's type, mode and bytes, and what other names were left. It also
 * checks that the outside file keeps its text and its mode 0644.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::ErrorNumber;
using platform::FileSystem;

// A working folder with a file beside it that nothing done inside the
// folder may touch.
class FolderWithOutside : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place, so the pattern string becomes the created path; a null
  // return stops the test before any path is used.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "morse-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base = pattern;
    work = base / "work";
    fs::create_directory(work);
    outside = base / "secret.txt";
    Put(outside, kSecret);
    // The mode is set explicitly so that later checks have a known value to compare against,
    // whatever the umask gave the new file.
    fs::permissions(outside, fs::perms(0644));
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps teardown from throwing if removal fails; removing base takes
    // the outside file and everything planted with it.
    fs::remove_all(base, ec);
  }

  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // lstat rather than stat, so a symlink reports its own type, not its target's; a failed call
  // records a failure and returns the zeroed mode.
  static mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
  }
  // The names in the folder that are none of the given ones.
  std::vector<std::string> Others(const std::vector<std::string>& known) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(work)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }

  static constexpr const char* kSecret = "not yours\n";
  fs::path base;
  fs::path work;
  fs::path outside;
};

using FileWrites = FolderWithOutside;

// Each planted entry is tried with both sharing levels. The write must leave a regular file with
// the new bytes and the mode that sharing asks for. It must not write through a link into the
// outside file or change that file's mode. No name but the target and its ".tmp~" name may remain.
TEST_F(FileWrites, ReplaceWhateverSitsAtTheTargetWithARegularFileOfTheIntendedMode) {
  // What a previous owner or an attacker left at the name (and, for the
  // older fixed temporary name, next to it).
  const struct {
    const char* what;
    // Receives the target path and the outside file, and plants that case's entry at the target.
    std::function<void(const fs::path& target, const fs::path& outside)> plant;
  } planted[] = {
      {"symlink to an outside file", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o, t); }},
      {"foreign file of mode 0666",
       [](const fs::path& t, const fs::path&) {
         Put(t, "old");
         // A looser existing mode, so the check below shows the write does not keep it.
         fs::permissions(t, fs::perms(0666));
       }},
      {"named pipe", [](const fs::path& t, const fs::path&) { ASSERT_EQ(::mkfifo(t.c_str(), 0666), 0); }},
      {"symlink at the old temporary name",
       [](const fs::path& t, const fs::path& o) { fs::create_symlink(o, t.string() + ".tmp~"); }},
      {"dangling symlink",
       [](const fs::path& t, const fs::path& o) { fs::create_symlink(o.string() + "x", t); }},
  };
  // Each sharing level with the permission bits it must produce: 0644 for everyone, 0600 for the
  // owner only.
  const struct {
    FileSystem::Sharing sharing;
    mode_t mode;
  } sharings[] = {{FileSystem::Sharing::kEveryone, 0644}, {FileSystem::Sharing::kOwnerOnly, 0600}};
  for (const auto& p : planted) {
    for (const auto& s : sharings) {
      SCOPED_TRACE(std::string(p.what) + " / mode " + std::to_string(s.mode));
      FileSystem files(work);
      // Empties the folder before each plant so no pass sees the last one's entry; remove deletes
      // a link itself, not what it points to.
      for (const auto& entry : fs::directory_iterator(work)) fs::remove(entry.path());
      p.plant(work / "MORSE.DAT", outside);
      ASSERT_EQ(files.WriteFile("MORSE.DAT", "new bytes", s.sharing), ErrorNumber::kNoError);
      EXPECT_EQ(Get(outside), kSecret);
      // Masking with 07777 keeps only the permission bits and drops the file-type bits that
      // st_mode also holds.
      EXPECT_EQ(ModeOf(outside) & 07777, 0644u);
      const mode_t mode = ModeOf(work / "MORSE.DAT");
      EXPECT_TRUE(S_ISREG(mode));
      EXPECT_EQ(mode & 07777, s.mode);
      EXPECT_EQ(Get(work / "MORSE.DAT"), "new bytes");
      // The ".tmp~" name is allowed here, so this reports only other leftovers, such as temporary
      // files under other names.
      for (const std::string& other : Others({"MORSE.DAT", "MORSE.DAT.tmp~"}))
        ADD_FAILURE() << "left " << other;
    }
  }
}

// An injected fault makes the write fail with the given error. An existing target and a new name
// must then fail the same way, keep the old bytes and leave no extra file. Passing nullptr clears
// the hook and restores normal writes.
TEST_F(FileWrites, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  FileSystem files(work);
  Put(work / "LESSON.MOR", "kept");
  for (const ErrorNumber fault : {ErrorNumber::kDiskFull, ErrorNumber::kPermissionDenied}) {
    // The hook ignores its argument and returns the same fault for every write.
    files.InjectWriteFault([fault](std::string_view) { return fault; });
    EXPECT_EQ(files.WriteFile("LESSON.MOR", "lost"), fault);
    EXPECT_EQ(files.WriteFile("NEW.MOR", "lost"), fault);
    EXPECT_EQ(Get(work / "LESSON.MOR"), "kept");
    // An empty list means the failed write to NEW.MOR created neither that name nor any temporary
    // file.
    EXPECT_EQ(Others({"LESSON.MOR"}), std::vector<std::string>{});
  }
  files.InjectWriteFault(nullptr);
  EXPECT_EQ(files.WriteFile("LESSON.MOR", "again"), ErrorNumber::kNoError);
  EXPECT_EQ(Get(work / "LESSON.MOR"), "again");
}

// Any error code passes; what matters is that the outside file still holds its text after an
// append aimed at a link to it.
TEST_F(FileWrites, AppendNeverFollowsASymlink) {
  FileSystem files(work);
  fs::create_symlink(outside, work / "LOG.TXT");
  EXPECT_NE(files.AppendFile("LOG.TXT", "more"), ErrorNumber::kNoError);
  EXPECT_EQ(Get(outside), kSecret);
}

using FileReads = FolderWithOutside;

// Each case plants, as SHADOW.MOR, an entry that is not a plain file or that leads out of the
// folder. Reads under both spellings must give file-not-found, Exists must be false and listing
// must skip the entry. Only the length query differs: a directory gives a path/file access error.
// Opening a pipe for reading with no writer would hang the test.
TEST_F(FileReads, OddFilesCountAsNotFoundWithoutBlocking) {
  const struct {
    const char* what;
    // Returns false where the entry cannot be made here, for example a device node without the
    // needed privilege, and that case is skipped.
    std::function<bool(const fs::path& at, const fs::path& outside)> plant;  // false: cannot here
    ErrorNumber lengthError;
  } odd[] = {
      {"named pipe", [](const fs::path& at, const fs::path&) { return ::mkfifo(at.c_str(), 0666) == 0; },
       ErrorNumber::kFileNotFound},
      {"symlink to an outside file",
       [](const fs::path& at, const fs::path& o) {
         fs::create_symlink(o, at);
         return true;
       },
       ErrorNumber::kFileNotFound},
      {"symlink through a folder link out",
       [](const fs::path& at, const fs::path& o) {
         // Links "up" in the scratch base to the base itself, so "up/secret.txt" looks like a path
         // inside the folder but resolves outside it.
         fs::create_directory_symlink(o.parent_path(), at.parent_path() / "up");
         fs::create_symlink("up/" + o.filename().string(), at);
         return true;
       },
       ErrorNumber::kFileNotFound},
      {"directory",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         return true;
       },
       ErrorNumber::kPathFileAccessError},
      {"symlink to a device",
       [](const fs::path& at, const fs::path&) {
         fs::create_symlink("/dev/zero", at);
         return true;
       },
       ErrorNumber::kFileNotFound},
      {"device node",
       [](const fs::path& at, const fs::path&) {
         // Making a character device node usually needs privilege; a false return skips the case
         // instead of failing it.
         return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
       },
       ErrorNumber::kFileNotFound},
      {"symlink in the folder to a pipe in the folder",
       [](const fs::path& at, const fs::path&) {
         // Link and pipe both lie inside the folder, so this checks the target's type and not just
         // where it resolves.
         if (::mkfifo((at.parent_path() / "pipe").c_str(), 0666) != 0) return false;
         fs::create_symlink("pipe", at);
         return true;
       },
       ErrorNumber::kFileNotFound},
  };
  for (const auto& c : odd) {
    SCOPED_TRACE(c.what);
    // remove_all is needed because the directory case leaves a folder behind; on a link it removes
    // only the link.
    for (const auto& entry : fs::directory_iterator(work)) fs::remove_all(entry.path());
    if (!c.plant(work / "SHADOW.MOR", outside)) continue;
    FileSystem files(work);
    // The lower-case spelling must fail too, whether or not names are matched regardless of case.
    EXPECT_EQ(files.ReadFile("SHADOW.MOR").error, ErrorNumber::kFileNotFound);
    EXPECT_EQ(files.ReadFile("shadow.mor").error, ErrorNumber::kFileNotFound);
    EXPECT_EQ(files.FileLength("SHADOW.MOR").error, c.lengthError);
    EXPECT_FALSE(files.Exists("SHADOW.MOR"));
    EXPECT_EQ(files.ListNames("MOR"), std::vector<std::string>{});
  }
}

// A link whose target stays inside the folder is read through, even into a subfolder under another
// name, and is listed under the link's own name.
TEST_F(FileReads, SymlinksInsideTheFolderAreFollowed) {
  fs::create_directory(work / "lessons");
  Put(work / "lessons" / "one.txt", "E E E\r\n");
  fs::create_symlink("lessons/one.txt", work / "ONE.MOR");
  FileSystem files(work);
  const platform::Result<std::string> read = files.ReadFile("ONE.MOR");
  EXPECT_EQ(read.error, ErrorNumber::kNoError);
  EXPECT_EQ(read.value, "E E E\r\n");
  EXPECT_EQ(files.ListNames("MOR"), std::vector<std::string>{"ONE.MOR"});
}

// Rooting the FileSystem at a link to the folder must still count the folder's own files as inside
// it.
TEST_F(FileReads, AFolderReachedThroughASymlinkStillReadsItsOwnFiles) {
  fs::create_directory_symlink(work, base / "alias");
  Put(work / "A.MOR", "A");
  FileSystem files(base / "alias");
  EXPECT_EQ(files.ReadFile("A.MOR").value, "A");
}

using StaleTemporaries = FolderWithOutside;

// Only prefixed entries whose own time is old are removed. A fresh prefixed file and an old
// unprefixed file stay. The old prefixed link goes while its outside target keeps its text.
TEST_F(StaleTemporaries, OnlyOldTemporaryFilesAreRemoved) {
  const std::string prefix(FileSystem::kTemporaryPrefix);
  // Two minutes back counts as old here, while a file written now does not.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  Put(work / (prefix + "crashed"), "half");
  fs::last_write_time(work / (prefix + "crashed"), old);
  Put(work / (prefix + "live"), "being written");
  Put(work / "OLD.MOR", "a user's file");
  fs::last_write_time(work / "OLD.MOR", old);
  fs::create_symlink(outside, work / (prefix + "link"));
  // lutimes ages the link itself to one second after the epoch; last_write_time would follow the
  // link and age the outside file instead.
  const timeval times[2] = {{1, 0}, {1, 0}};  // the link's own time, not its target's
  ASSERT_EQ(::lutimes((work / (prefix + "link")).c_str(), times), 0);

  FileSystem(work).RemoveStaleTemporaries();
  std::vector<std::string> left = Others({});
  std::sort(left.begin(), left.end());
  // Sorted so that the comparison does not depend on directory order.
  EXPECT_EQ(left, (std::vector<std::string>{prefix + "live", "OLD.MOR"}));
  EXPECT_EQ(Get(outside), kSecret);
}

}  // namespace
