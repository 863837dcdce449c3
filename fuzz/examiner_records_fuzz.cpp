// The examiner file as an attacker may have planted it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "examiner/examiner_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at + examiner::kRecordBytes <= bytes.size(); at += examiner::kRecordBytes) {
    const std::string_view record = bytes.substr(at, examiner::kRecordBytes);
    examiner::RecordName(record);
    examiner::RecordPasswordHash(record);
  }
  // The first name in the file, whatever it is, is looked up and checked.
  const std::optional<std::string> name = bytes.size() >= examiner::kRecordBytes
                                              ? examiner::RecordName(bytes.substr(0, examiner::kRecordBytes))
                                              : std::nullopt;
  if (const auto hash = examiner::FindExaminer(bytes, name.value_or("ANN"))) {
    examiner::PasswordMatches(*hash, "secret", core::PasswordHashCost::kCheap);
  }
  return 0;
}
