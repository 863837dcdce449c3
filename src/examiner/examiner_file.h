#pragma once
// MORSE.DAT, the examiner file: 256-byte records of a name and a password
// check value. See examiner_file.cpp for the record layout.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"

namespace examiner {

inline constexpr std::string_view kExaminerFileName = "MORSE.DAT";
inline constexpr std::size_t kRecordBytes = 256;
// Names are compared on at most this many characters read back; a longer
// name is stored but never found.
inline constexpr std::size_t kNameReadLength = 50;

// What a record keeps of a password: a salted, slow one-way hash.
struct PasswordHash {
  std::array<unsigned char, 16> salt{};
  std::array<unsigned char, 32> key{};
};

// The 256 bytes of a new record, its password hashed at
// app.passwordHashCost; nothing when the hash could not be made (out of
// memory).
std::optional<std::string> BuildExaminerRecord(core::App& app, const std::string& name,
                                               const std::string& password);
// The name kept in a record (read back from at most 50 characters); nothing
// when the bytes are not a record.
std::optional<std::string> RecordName(std::string_view record);
// The password hash kept in a record; nothing when it cannot be read.
std::optional<PasswordHash> RecordPasswordHash(std::string_view record);
// The hash of the first readable record in the file bytes whose name equals
// name exactly. A trailing part-record is not a record.
std::optional<PasswordHash> FindExaminer(std::string_view fileBytes, const std::string& name);
// Whether password is the one the hash was made from at that cost
// (constant-time compare).
bool PasswordMatches(const PasswordHash& hash, const std::string& password, core::PasswordHashCost cost);
// Equality of two typed secrets without an early exit on the first difference.
bool SameSecret(const std::string& a, const std::string& b);

// The examiner file's bytes, creating it empty (owner-only) when missing.
// Failures go through the error trap and read as an empty file.
std::string LoadExaminerFile(core::App& app);
// Appends one record: the whole file is written anew (a full disk leaves the
// old file as it was) and kept readable by its owner only. False when it
// could not be written.
bool AddExaminerRecord(core::App& app, const std::string& name, const std::string& password);

}  // namespace examiner
