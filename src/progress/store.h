#pragma once
// The student's statistics: one SQLite file in the working folder.
//
// Every write is one transaction, the file is in WAL mode and a second
// trainer on the same folder waits for the other's write instead of failing.
// A file that is not ours, or is damaged, is renamed aside (never deleted)
// and a new one started. The schema carries its version (user_version) and
// is brought up to date step by step when an older file is opened.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress_log.h"

namespace progress {

inline constexpr std::string_view kStoreFileName = "progress.sqlite";
// "MTPS": marks the file as this trainer's (PRAGMA application_id).
inline constexpr std::int32_t kApplicationId = 0x4D545053;

// The steps from each schema version to the next: kSchemaSteps[v] takes a
// file from version v to v + 1.
extern const std::vector<std::string_view> kSchemaSteps;
inline int SchemaVersion() { return static_cast<int>(kSchemaSteps.size()); }

struct StoreOptions {
  // How long a write waits for another trainer's before giving up, and the
  // wait the student is told of.
  std::chrono::milliseconds busyLimit{5000};
  std::chrono::milliseconds longWait{1000};
  // Waits that long; tests pass one that does not sleep.
  std::function<void(std::chrono::milliseconds)> wait;
  // The time a damaged file's new name carries, "YYYYMMDD-HHMMSS"; the local
  // time now when unset.
  std::function<std::string()> stamp;
};

class Store : public core::ProgressLog {
 public:
  explicit Store(std::filesystem::path folder, StoreOptions options = {});
  ~Store() override;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::filesystem::path Path() const { return folder_ / kStoreFileName; }

  // Opens the file, creating it when asked to; a foreign or damaged one is
  // set aside first. True when open; otherwise Problem() says why (nothing
  // when there was no file to open and none was to be made).
  bool Open(bool create);
  // Keeps the session and any held back by an earlier failure, opening the
  // file first if need be. A failure keeps them for the next try.
  core::RecordResult Record(const core::PracticeSession& session) override;

  // The connection, once open, for the queries.
  sqlite3* Connection() const { return db_; }
  // What went wrong last, in full, for a message.
  const std::string& Problem() const { return problem_; }
  // What the student should be told besides: a file set aside, a long wait.
  const std::vector<std::string>& Notices() const { return notices_; }
  std::size_t HeldBack() const { return pending_.size(); }

 private:
  enum class Check { kOurs, kForeign, kDamaged, kNewer, kFailed };
  Check OpenConnection(bool create);
  Check Inspect();
  bool Migrate();
  void Close();
  bool SetAside(std::string_view why);
  int WritePending();
  static int OnBusy(void* self, int count);

  std::filesystem::path folder_;
  StoreOptions options_;
  sqlite3* db_ = nullptr;
  std::string problem_;
  std::vector<std::string> notices_;
  std::vector<core::PracticeSession> pending_;
  int lastCode_ = SQLITE_OK;
  std::chrono::milliseconds waited_{0};
};

}  // namespace progress
