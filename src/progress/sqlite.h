#pragma once
// The few pieces of libsqlite3 the store and its queries share.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace progress {

// A prepared statement, finalised when it goes. Errors come back as
// SQLite's result codes; the connection holds the message.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement_ != nullptr; }
  int PrepareCode() const { return prepareCode_; }
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindNull(int index);
  // NULL for an empty text or no value.
  Statement& BindOrNull(int index, std::string_view text);
  Statement& BindOrNull(int index, std::optional<std::int64_t> value);
  Statement& BindRealOrNull(int index, std::optional<double> value);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  void Reset();

  std::int64_t Int(int column) const;
  std::optional<std::int64_t> OptionalInt(int column) const;
  std::optional<double> OptionalReal(int column) const;
  std::string Text(int column) const;
  // Valid until the next step: for a pass over many rows without copies.
  std::string_view TextView(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = SQLITE_OK;
};

// The error code of a failed statement or SQLITE_OK: the one value a whole
// sequence of them needs to carry.
int Exec(sqlite3* db, std::string_view sql);

}  // namespace progress
