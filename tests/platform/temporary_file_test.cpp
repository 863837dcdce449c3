/*
 * Checks PendingFile, which writes new contents aside and later puts one or more in place
 * together, and SameFile, which tells whether two paths lead to one file. Each test runs in a
 * fresh folder made by mkdtemp under the system temporary directory and removed afterwards. Names
 * lists what is left there, sorted, so a temporary left behind or a target lost shows up as a
 * difference.
 */
#include "platform/temporary_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PendingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the trailing XXXXXX in place, so it needs the writable buffer of a string,
    // which then names the folder it made.
    std::string pattern = (fs::temp_directory_path() / "morse-pending-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  static void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path) << bytes; }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder;
};

TEST_F(PendingFiles, CommittedTogetherBothReplaceTheirTargetsAndNoTemporaryStays) {
  Put(folder / "a.wav", "old a");
  std::string error;
  {
    auto a = platform::PendingFile::Create(folder / "a.wav", "new a", error);
    auto b = platform::PendingFile::Create(folder / "b.txt", "new b", error);
    ASSERT_TRUE(a && b) << error;
    ASSERT_TRUE(platform::PendingFile::CommitTogether({a.get(), b.get()}, error)) << error;
  }
  EXPECT_EQ(Get(folder / "a.wav"), "new a");
  EXPECT_EQ(Get(folder / "b.txt"), "new b");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.wav", "b.txt"}));
}

// When the second cannot be put in place (a folder came to its name since
// it was checked), the first is taken back: its target as it was before.
TEST_F(PendingFiles, WhenOneCannotBePutInPlaceNeitherIs) {
  for (const std::optional<std::string>& old :
       {std::optional<std::string>("old a"), std::optional<std::string>()}) {
    SCOPED_TRACE(old ? "a replaced" : "a new");
    // Each pass begins with an empty folder: once with an a.wav to be replaced, once with none, so
    // the first pass's files cannot reach the second.
    fs::remove_all(folder);
    fs::create_directory(folder);
    if (old) Put(folder / "a.wav", *old);
    std::string error;
    {
      auto a = platform::PendingFile::Create(folder / "a.wav", "new a", error);
      auto b = platform::PendingFile::Create(folder / "b.txt", "new b", error);
      ASSERT_TRUE(a && b) << error;
      // A folder put at b.txt after both pending files exist makes b's move fail only at commit;
      // the file inside shows that folder is left untouched.
      fs::create_directory(folder / "b.txt");
      Put(folder / "b.txt" / "inside", "kept");
      EXPECT_FALSE(platform::PendingFile::CommitTogether({a.get(), b.get()}, error));
      // rfind from position 0 checks that the message begins with b's path followed by ": ".
      EXPECT_EQ(error.rfind((folder / "b.txt").string() + ": ", 0), 0u) << error;
    }
    EXPECT_EQ(Get(folder / "b.txt" / "inside"), "kept");
    if (old) {
      EXPECT_EQ(Get(folder / "a.wav"), *old);
      EXPECT_EQ(Names(), (std::vector<std::string>{"a.wav", "b.txt"}));
    } else {
      // With no earlier a.wav, taking a back removes it altogether, and no temporary stays beside
      // b.txt.
      EXPECT_EQ(Names(), std::vector<std::string>{"b.txt"});
    }
  }
}

TEST_F(PendingFiles, SameFileComparesWhatTheNamesLeadTo) {
  Put(folder / "x.wav", "x");
  fs::create_directory(folder / "sub");
  fs::create_hard_link(folder / "x.wav", folder / "hard");
  fs::create_symlink(folder / "x.wav", folder / "link");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Names that do not exist yet still count as the same once "sub/.." is resolved; a hard link and
  // a symlink both lead to x.wav.
  const Case cases[] = {
      {"x.wav", "x.wav", true},    {"x.wav", "sub/../x.wav", true}, {"x.wav", "hard", true},
      {"x.wav", "link", true},     {"new.wav", "new.wav", true},    {"new.wav", "sub/../new.wav", true},
      {"x.wav", "new.wav", false}, {"sub/x.wav", "x.wav", false},   {"new.wav", "new.txt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SameFile(folder / c.a, folder / c.b), c.same) << c.a << " and " << c.b;
  }
}

}  // namespace
