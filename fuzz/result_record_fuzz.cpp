// A result record from a file of any content.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "exams/result_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<exams::ResultRecord> record = exams::DecodeResultRecord(bytes);
  if (record) exams::EncodeResultRecord(*record);
  return 0;
}
