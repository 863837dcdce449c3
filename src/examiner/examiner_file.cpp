// The examiner file, MORSE.DAT: records of 256 bytes, record 1 at offset 0.
//
//   bytes 1-2    the length of the record text, 16-bit little-endian: 254
//   bytes 3-256  the record text, each character stored as its code minus
//                kScrambleOffset (modulo 256)
//
// Record text positions, from 1:
//
//   1-81      filler
//   82 ...    the examiner name (at most 99 characters), "[", filler to 181
//   182       "A": the password check below is Argon2id with libsodium's
//             interactive limits
//   183-204   the 16-byte salt, base64 without padding (22 characters)
//   205-247   the 32-byte Argon2id key of the password, base64 (43 characters)
//   248       "]"
//   249-254   filler
//
// The password itself is never stored, in any form that can be turned back:
// only the salted, deliberately slow hash. The scrambling merely keeps the
// names from being read at a glance.

#include "examiner/examiner_file.h"

#include <sodium.h>

#include <algorithm>

#include "core/error_trap.h"

namespace examiner {
namespace {

constexpr int kTextLength = 254;
constexpr int kScrambleOffset = 23;
constexpr int kNameStart = 82;
constexpr int kMaxNameLength = 99;  // leaves room for the "[" before position 182
constexpr int kPasswordStart = 182;
constexpr char kNameEnd = '[';
constexpr char kPasswordEnd = ']';
// Examiner records hold password hashes: nobody but the owner reads them.
constexpr auto kOwnerOnly = platform::FileSystem::Sharing::kOwnerOnly;
constexpr char kHashTag = 'A';
constexpr int kSaltChars = 22;
constexpr int kKeyChars = 43;
constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
constexpr std::string_view kFiller =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*+-=?@^~        ";

bool SodiumReady() { return sodium_init() >= 0; }

char Scramble(char c) { return static_cast<char>((static_cast<unsigned char>(c) - kScrambleOffset) & 0xFF); }
char Unscramble(char c) {
  return static_cast<char>((static_cast<unsigned char>(c) + kScrambleOffset) & 0xFF);
}

// The record text character at position (from 1), unscrambled.
char TextAt(std::string_view record, int position) {
  return Unscramble(record[static_cast<std::size_t>(position) + 1]);
}

bool IsRecord(std::string_view record) {
  return record.size() == kRecordBytes && static_cast<unsigned char>(record[0]) == kTextLength &&
         static_cast<unsigned char>(record[1]) == 0;
}

std::string Filler(core::App& app, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const auto pick = static_cast<std::size_t>(app.random.Next() * static_cast<double>(kFiller.size()));
    text.push_back(kFiller[std::min(pick, kFiller.size() - 1)]);
  }
  return text;
}

template <std::size_t N>
std::string Base64(const std::array<unsigned char, N>& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(N, kBase64Variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), N, kBase64Variant);
  text.resize(text.find('\0'));
  return text;
}

template <std::size_t N>
bool FromBase64(std::string_view text, std::array<unsigned char, N>& bytes) {
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), N, text.data(), text.size(), nullptr, &length, &end, kBase64Variant) !=
      0)
    return false;
  return length == N && end == text.data() + text.size();
}

bool DeriveKey(const std::string& password, const std::array<unsigned char, 16>& salt,
               core::PasswordHashCost cost, std::array<unsigned char, 32>& key) {
  static_assert(sizeof(PasswordHash::salt) == crypto_pwhash_SALTBYTES);
  if (!SodiumReady()) return false;
  const bool cheap = cost == core::PasswordHashCost::kCheap;
  return crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt.data(),
                       cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                       cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// The file's bytes, creating it empty when missing; false when it exists but
// cannot be read (after the error trap has had its say).
bool ReadExaminerFile(core::App& app, std::string& bytes) {
  if (!app.files.Exists(kExaminerFileName)) {
    // Created empty first, like the program always has; a pipe or a symlink
    // out of the folder under the name is replaced by it.
    core::Trapped(app, [&] { return app.files.WriteFile(kExaminerFileName, "", kOwnerOnly); });
  }
  auto read = core::TrappedRead(app, [&] { return app.files.ReadFile(kExaminerFileName); });
  if (!read.value) return false;
  bytes = std::move(*read.value);
  return true;
}

}  // namespace

std::optional<std::string> BuildExaminerRecord(core::App& app, const std::string& name,
                                               const std::string& password) {
  if (!SodiumReady()) return std::nullopt;
  PasswordHash hash;
  randombytes_buf(hash.salt.data(), hash.salt.size());
  if (!DeriveKey(password, hash.salt, app.passwordHashCost, hash.key)) return std::nullopt;

  std::string text = Filler(app, kTextLength);
  const std::string namePart = name.substr(0, kMaxNameLength) + kNameEnd;
  text.replace(kNameStart - 1, namePart.size(), namePart);
  const std::string passwordPart = kHashTag + Base64(hash.salt) + Base64(hash.key) + kPasswordEnd;
  text.replace(kPasswordStart - 1, passwordPart.size(), passwordPart);
  sodium_memzero(hash.key.data(), hash.key.size());

  std::string record;
  record.push_back(static_cast<char>(kTextLength));
  record.push_back('\0');
  for (char c : text) record.push_back(Scramble(c));
  return record;
}

std::optional<std::string> RecordName(std::string_view record) {
  if (!IsRecord(record)) return std::nullopt;
  std::string name;
  for (int position = kNameStart; position < kNameStart + static_cast<int>(kNameReadLength); ++position) {
    const char c = TextAt(record, position);
    if (c == kNameEnd) break;
    name.push_back(c);
  }
  return name;
}

std::optional<PasswordHash> RecordPasswordHash(std::string_view record) {
  if (!IsRecord(record)) return std::nullopt;
  std::string text;
  for (int position = kPasswordStart; position <= kTextLength; ++position)
    text.push_back(TextAt(record, position));
  const std::size_t keyAt = 1 + kSaltChars;
  const std::size_t endAt = keyAt + kKeyChars;
  if (text[0] != kHashTag || text[endAt] != kPasswordEnd) return std::nullopt;
  PasswordHash hash;
  if (!FromBase64(std::string_view(text).substr(1, kSaltChars), hash.salt)) return std::nullopt;
  if (!FromBase64(std::string_view(text).substr(keyAt, kKeyChars), hash.key)) return std::nullopt;
  return hash;
}

std::optional<PasswordHash> FindExaminer(std::string_view fileBytes, const std::string& name) {
  const std::size_t records = fileBytes.size() / kRecordBytes;
  for (std::size_t i = 0; i < records; ++i) {
    const std::string_view record = fileBytes.substr(i * kRecordBytes, kRecordBytes);
    const auto recordName = RecordName(record);
    if (!recordName || *recordName != name) continue;
    if (auto hash = RecordPasswordHash(record)) return hash;
  }
  return std::nullopt;
}

bool PasswordMatches(const PasswordHash& hash, const std::string& password, core::PasswordHashCost cost) {
  std::array<unsigned char, 32> key{};
  const bool derived = DeriveKey(password, hash.salt, cost, key);
  const bool same = derived && sodium_memcmp(key.data(), hash.key.data(), key.size()) == 0;
  sodium_memzero(key.data(), key.size());
  return same;
}

bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string LoadExaminerFile(core::App& app) {
  std::string bytes;
  if (!ReadExaminerFile(app, bytes)) bytes.clear();
  return bytes;
}

bool AddExaminerRecord(core::App& app, const std::string& name, const std::string& password) {
  const auto record = BuildExaminerRecord(app, name, password);
  if (!record) return false;
  std::string bytes;
  // An examiner file that cannot be read is never replaced by a shorter one.
  if (!ReadExaminerFile(app, bytes)) return false;
  // A part-record left at the end is padded out rather than overwritten, so
  // that no byte already in the file is lost.
  if (bytes.size() % kRecordBytes != 0) bytes.resize((bytes.size() / kRecordBytes + 1) * kRecordBytes, '\0');
  bytes += *record;
  return core::Trapped(app, [&] { return app.files.WriteFile(kExaminerFileName, bytes, kOwnerOnly); }).done;
}

}  // namespace examiner
