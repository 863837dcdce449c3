/*
 * Wraps the libsqlite3 calls the store's queries share so that failure travels as a result code. A
 * statement that fails to prepare is dropped but keeps its code, and Step then returns that code,
 * so a caller's step loop ends and reports it like any step error. Optional values bind as NULL
 * and read back as none, and Exec runs SQL that returns no rows.
 */
#include "progress/sqlite.h"

#include <cmath>
#include <string>

namespace progress {

Statement::Statement(sqlite3* db, std::string_view sql) {
  prepareCode_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  // A failed prepare may still leave a statement behind; it is finalised and the pointer cleared
  // so Ok() turns false and Step reports prepareCode_.
  if (prepareCode_ != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's view may end before the
  // statement is stepped.
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(statement_, index);
  return *this;
}

Statement& Statement::BindOrNull(int index, std::string_view text) {
  return text.empty() ? BindNull(index) : Bind(index, text);
}

Statement& Statement::BindOrNull(int index, std::optional<std::int64_t> value) {
  return value ? Bind(index, *value) : BindNull(index);
}

Statement& Statement::BindRealOrNull(int index, std::optional<double> value) {
  // NaN and infinities are stored as NULL, so OptionalReal gives none for them.
  if (!value || !std::isfinite(*value)) return BindNull(index);
  if (statement_ != nullptr) sqlite3_bind_double(statement_, index, *value);
  return *this;
}

int Statement::Step() { return statement_ == nullptr ? prepareCode_ : sqlite3_step(statement_); }

// Clearing the bindings too means a reused statement binds NULL to any parameter its next use
// leaves unset.
void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<std::int64_t> Statement::OptionalInt(int column) const {
  // Checked first because sqlite3_column_int64 reads a NULL as 0, which would pass for a real
  // value.
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return Int(column);
}

std::optional<double> Statement::OptionalReal(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(statement_, column);
}

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::string_view Statement::TextView(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

int Exec(sqlite3* db, std::string_view sql) {
  // Copied because sqlite3_exec needs a NUL-terminated string, and a string_view need not end in
  // one.
  const std::string owned(sql);
  return sqlite3_exec(db, owned.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace progress
