#include "progress/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "progress/sqlite.h"

namespace progress {

namespace fs = std::filesystem;

// Version 1 kept the sessions and their symbols; version 2 added the indexes
// the statistics read by; version 3 the callsign ladder's finished runs;
// version 4 learn's settings and Koch sessions; version 5 the sending
// drill's sessions and each symbol keyed, with its timing. A row is kept
// small: a year of daily practice is about a million symbols.
const std::vector<std::string_view> kSchemaSteps{
    "CREATE TABLE sessions("
    " id INTEGER PRIMARY KEY,"
    " started TEXT NOT NULL,"  // local time, YYYY-MM-DD HH:MM:SS
    " mode TEXT NOT NULL,"
    " wpm INTEGER NOT NULL,"
    " candidate TEXT);"
    "CREATE TABLE symbols("
    " id INTEGER PRIMARY KEY,"  // in the order recorded: the latest is the highest
    " session INTEGER NOT NULL REFERENCES sessions(id),"
    " position INTEGER NOT NULL,"
    " sent TEXT NOT NULL,"      // the symbol character, '+' for [AR]
    " answer TEXT,"             // the first answer's symbols; NULL when none
    " right INTEGER NOT NULL,"  // 1 when right at the first try
    " response_ms INTEGER);",   // NULL where not answered symbol by symbol
    // One step of two statements, not two steps.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "CREATE INDEX symbols_by_session ON symbols(session);"
    "CREATE INDEX sessions_by_started ON sessions(started);",
    "CREATE TABLE ladder_scores("
    " id INTEGER PRIMARY KEY,"  // in the order run: the earlier of equal scores ranks first
    " finished TEXT NOT NULL,"  // local time, YYYY-MM-DD HH:MM:SS
    " score INTEGER NOT NULL,"
    " top_cpm INTEGER NOT NULL,"  // the fastest call copied right, characters a minute
    " calls INTEGER NOT NULL,"
    " right INTEGER NOT NULL);",
    // `learn`'s own settings, one row a name, and the Koch sessions with the
    // lesson each was of, which the lesson gate counts over.
    "CREATE TABLE learn_settings("
    " name TEXT NOT NULL,"
    " value INTEGER NOT NULL);"
    "CREATE TABLE koch_sessions("
    " id INTEGER PRIMARY KEY,"
    " started TEXT NOT NULL,"  // local time, YYYY-MM-DD HH:MM:SS
    " lesson INTEGER NOT NULL,"
    " symbols INTEGER NOT NULL,"
    " right INTEGER NOT NULL);",
    // Sending is kept apart from the copying above: a symbol keyed wrong is
    // no symbol misheard, and the receiving statistics stay as they were.
    // Timings are in dits, each measured in the dit tracked where it was
    // keyed (dit_ms); NULL where the symbol has no such element.
    "CREATE TABLE send_sessions("
    " id INTEGER PRIMARY KEY,"
    " started TEXT NOT NULL,"  // local time, YYYY-MM-DD HH:MM:SS
    " wpm INTEGER NOT NULL,"   // the speed asked for
    " keyed_wpm REAL,"         // the speed keyed, PARIS
    " source TEXT NOT NULL,"   // the key it was keyed on
    " intended TEXT NOT NULL,"
    " keyed TEXT NOT NULL,"   // as decoded
    " ended TEXT NOT NULL);"  // how: done, stopped, or the key lost
    "CREATE TABLE sent_symbols("
    " id INTEGER PRIMARY KEY,"
    " session INTEGER NOT NULL REFERENCES send_sessions(id),"
    " position INTEGER NOT NULL,"  // in the intended text, every character counted
    " intended TEXT NOT NULL,"     // the symbol character, '+' for [AR]
    " keyed TEXT,"                 // what was decoded in its place; NULL when nothing
    " right INTEGER NOT NULL,"
    " dit_ms REAL,"
    " dit_mean REAL, dit_spread REAL,"
    " dah_mean REAL, dah_spread REAL,"
    " gap_mean REAL, gap_spread REAL,"  // between its elements
    " char_gap REAL);"                  // from its end to the next character's start
    "CREATE INDEX sent_symbols_by_session ON sent_symbols(session);",
};

namespace {

constexpr std::string_view kHeader{"SQLite format 3\0", 16};

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
  return text.data();
}

bool IsDamageCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// What the message row says when a session could not be kept.
std::string FailureNote(int code) {
  switch (code) {
    case SQLITE_FULL: return "Progress not saved: disk full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "Progress not saved: file in use";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH: return "Progress not saved: cannot write";
    default: return "Progress not saved: file error";
  }
}

// The first bytes of a file: what it is before SQLite is asked.
enum class Kind { kMissing, kEmpty, kSqlite, kCutShort, kOther };

Kind KindOf(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return Kind::kMissing;
  std::ifstream in(path, std::ios::binary);
  std::array<char, kHeader.size()> head{};
  in.read(head.data(), head.size());
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return in.eof() ? Kind::kEmpty : Kind::kOther;
  if (std::string_view(head.data(), got) != kHeader.substr(0, got)) return Kind::kOther;
  return got == kHeader.size() ? Kind::kSqlite : Kind::kCutShort;
}

}  // namespace

Store::Store(fs::path folder, StoreOptions options)
    : folder_(std::move(folder)), options_(std::move(options)) {}

Store::~Store() { Close(); }

void Store::Close() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int Store::OnBusy(void* self, int /*count*/) {
  auto* store = static_cast<Store*>(self);
  const auto left = store->options_.busyLimit - store->waited_;
  if (left <= std::chrono::milliseconds(0)) return 0;
  const std::chrono::milliseconds step = std::min(left, std::chrono::milliseconds(10));
  if (store->options_.wait) {
    store->options_.wait(step);
  } else {
    std::this_thread::sleep_for(step);
  }
  store->waited_ += step;
  return 1;
}

Store::Check Store::OpenConnection(bool create) {
  const fs::path path = Path();
  switch (KindOf(path)) {
    case Kind::kMissing:
      if (!create) return Check::kFailed;
      break;
    case Kind::kOther: return Check::kForeign;
    case Kind::kCutShort: return Check::kDamaged;
    case Kind::kEmpty:
    case Kind::kSqlite: break;
  }
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const int osError = sqlite3_system_errno(db_);
    problem_ = "cannot open " + path.string() + ": " +
               (osError != 0 ? std::generic_category().message(osError) : sqlite3_errstr(code));
    lastCode_ = code;
    Close();
    return Check::kFailed;
  }
  sqlite3_busy_handler(db_, &Store::OnBusy, this);
  return Inspect();
}

Store::Check Store::Inspect() {
  const auto value = [this](std::string_view sql, std::int64_t& out) {
    Statement statement(db_, sql);
    const int code = statement.Step();
    if (code == SQLITE_ROW) out = statement.Int(0);
    return code == SQLITE_ROW ? SQLITE_OK : code;
  };
  std::int64_t application = 0;
  std::int64_t version = 0;
  std::int64_t objects = 0;
  int code = value("PRAGMA application_id", application);
  if (code == SQLITE_OK) code = value("PRAGMA user_version", version);
  if (code == SQLITE_OK) code = value("SELECT count(*) FROM sqlite_master", objects);
  if (IsDamageCode(code)) return Check::kDamaged;
  if (code != SQLITE_OK) {
    problem_ = "cannot read " + Path().string() + ": " + sqlite3_errmsg(db_);
    lastCode_ = code;
    return Check::kFailed;
  }
  // A file without our mark is someone else's, unless nothing is in it yet.
  if (application != kApplicationId && (application != 0 || objects != 0)) return Check::kForeign;
  if (version > SchemaVersion()) return Check::kNewer;
  Statement check(db_, "PRAGMA quick_check");
  code = check.Step();
  if (IsDamageCode(code) || (code == SQLITE_ROW && check.Text(0) != "ok")) return Check::kDamaged;
  if (code != SQLITE_ROW) {
    problem_ = "cannot read " + Path().string() + ": " + sqlite3_errmsg(db_);
    lastCode_ = code;
    return Check::kFailed;
  }
  return Check::kOurs;
}

bool Store::Migrate() {
  // Both are settings of the file or the connection, and may be refused on
  // a file that cannot be written; the statistics can still be read then.
  Exec(db_, "PRAGMA journal_mode=WAL");
  Exec(db_, "PRAGMA synchronous=NORMAL");
  std::int64_t version = 0;
  {
    Statement statement(db_, "PRAGMA user_version");
    if (statement.Step() == SQLITE_ROW) version = statement.Int(0);
  }
  if (version == SchemaVersion()) return true;
  // Another trainer may be bringing the same file up to date: the version is
  // read again once the write lock is held.
  int code = Exec(db_, "BEGIN IMMEDIATE");
  if (code == SQLITE_OK) {
    Statement statement(db_, "PRAGMA user_version");
    code = statement.Step() == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db_);
    version = statement.Int(0);
  }
  for (auto step = static_cast<std::size_t>(version); code == SQLITE_OK && step < kSchemaSteps.size();
       ++step) {
    code = Exec(db_, kSchemaSteps[step]);
  }
  if (code == SQLITE_OK) {
    code = Exec(db_, "PRAGMA user_version = " + std::to_string(SchemaVersion()) +
                         "; PRAGMA application_id = " + std::to_string(kApplicationId) + "; COMMIT");
  }
  if (code == SQLITE_OK) return true;
  problem_ = "cannot bring " + Path().string() + " up to date: " + sqlite3_errmsg(db_);
  lastCode_ = code;
  Exec(db_, "ROLLBACK");
  return false;
}

bool Store::SetAside(std::string_view why) {
  Close();
  const fs::path path = Path();
  const std::string base = path.string() + ".bad-" + (options_.stamp ? options_.stamp() : LocalStamp());
  std::string target = base;
  std::error_code error;
  for (int n = 2; fs::exists(target, error); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, error);
  // A journal left beside it belongs to it, and would be read into a new
  // file of the same name.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code missing;
    if (!error && fs::exists(path.string() + suffix, missing))
      fs::rename(path.string() + suffix, target + suffix, error);
  }
  if (error) {
    problem_ = path.string() + " " + std::string(why) + ", and could not be set aside: " + error.message();
    lastCode_ = SQLITE_CANTOPEN;
    return false;
  }
  notices_.push_back(path.filename().string() + " " + std::string(why) + "; it was kept as " +
                     fs::path(target).filename().string() + " and a new one was started");
  return true;
}

namespace {

// Another trainer on the same folder may be creating the file this very
// moment: caught half-written it looks cut short or foreign, and setting it
// aside would take every session the other then writes with it. Looking at
// the file, setting it aside and bringing it up to date are therefore done
// holding a lock on the folder (flock, which SQLite's own locks on the file
// do not touch). A folder that cannot be locked, or a holder that keeps it
// past the busy limit (a stopped process), is not waited for any longer.
class FolderLock {
 public:
  FolderLock(const fs::path& folder, std::chrono::milliseconds limit,
             const std::function<void(std::chrono::milliseconds)>& wait)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    constexpr std::chrono::milliseconds kStep{10};
    for (std::chrono::milliseconds waited{0}; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kStep) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= limit) return;
      if (wait) {
        wait(kStep);
      } else {
        std::this_thread::sleep_for(kStep);
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

bool Store::Open(bool create) {
  if (db_ != nullptr) return true;
  problem_.clear();
  const FolderLock lock(folder_, options_.busyLimit, options_.wait);
  // A file set aside leaves room for a new one: one more try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (OpenConnection(create)) {
      case Check::kOurs:
        if (Migrate()) return true;
        Close();
        return false;
      case Check::kForeign:
        if (!SetAside("is not this trainer's statistics")) return false;
        break;
      case Check::kDamaged:
        if (!SetAside("is damaged")) return false;
        break;
      case Check::kNewer:
        problem_ = Path().string() + " was written by a newer version of the trainer and is left as it is";
        lastCode_ = SQLITE_READONLY;
        Close();
        return false;
      case Check::kFailed: Close(); return false;
    }
    create = true;
  }
  return false;
}

namespace {

// One session and its symbols, inside the caller's transaction.
int InsertSession(sqlite3* db, Statement& addSession, Statement& addSymbol,
                  const core::PracticeSession& session) {
  addSession.Bind(1, session.started).Bind(2, session.mode).Bind(3, std::int64_t{session.wpm});
  addSession.BindOrNull(4, session.candidate);
  int code = addSession.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  addSession.Reset();
  const std::int64_t id = sqlite3_last_insert_rowid(db);
  for (const core::JudgedSymbol& symbol : session.symbols) {
    if (code != SQLITE_OK) break;
    addSymbol.Bind(1, id).Bind(2, std::int64_t{symbol.position}).Bind(3, std::string_view(&symbol.sent, 1));
    addSymbol.BindOrNull(4, symbol.answer).Bind(5, std::int64_t{symbol.rightFirst ? 1 : 0});
    addSymbol.BindOrNull(6,
                         symbol.responseMs ? std::optional<std::int64_t>(*symbol.responseMs) : std::nullopt);
    code = addSymbol.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    addSymbol.Reset();
  }
  return code;
}

}  // namespace

int Store::WritePending() {
  waited_ = std::chrono::milliseconds(0);
  int code = Exec(db_, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return code;
  {
    Statement addSession(db_, "INSERT INTO sessions(started, mode, wpm, candidate) VALUES(?, ?, ?, ?)");
    Statement addSymbol(db_,
                        "INSERT INTO symbols(session, position, sent, answer, right, response_ms)"
                        " VALUES(?, ?, ?, ?, ?, ?)");
    if (!addSession.Ok()) code = addSession.PrepareCode();
    if (!addSymbol.Ok()) code = addSymbol.PrepareCode();
    for (std::size_t i = 0; code == SQLITE_OK && i < pending_.size(); ++i) {
      code = InsertSession(db_, addSession, addSymbol, pending_[i]);
    }
  }
  if (code == SQLITE_OK) code = Exec(db_, "COMMIT");
  if (code != SQLITE_OK) {
    problem_ = "cannot write to " + Path().string() + ": " + sqlite3_errmsg(db_);
    Exec(db_, "ROLLBACK");
  }
  return code;
}

core::RecordResult Store::Record(const core::PracticeSession& session) {
  pending_.push_back(session);
  notices_.clear();
  core::RecordResult result;
  int code = SQLITE_OK;
  if (!Open(true)) {
    code = lastCode_;
  } else {
    code = WritePending();
    if (IsDamageCode(code) && SetAside("was found damaged") && Open(true)) code = WritePending();
  }
  if (code != SQLITE_OK) {
    if (code == SQLITE_BUSY) {
      problem_ = "another trainer kept " + Path().string() + " busy for longer than " +
                 std::to_string(options_.busyLimit.count() / 1000) + " s";
    }
    result.note = FailureNote(code);
    // A file that failed may work again later (space freed, the other
    // trainer done): it is opened afresh then.
    Close();
    return result;
  }
  pending_.clear();
  result.recorded = true;
  if (waited_ >= options_.longWait) {
    notices_.push_back("waited " + std::to_string(waited_.count()) +
                       " ms for another trainer to finish writing");
    result.note = "Waited for another trainer's save";
  }
  if (!notices_.empty() && notices_.front().find("kept as") != std::string::npos) {
    result.note = "Bad progress file set aside";
  }
  return result;
}

}  // namespace progress
