// Comma items and lines from any bytes: the reader always ends and never
// gives an item longer than its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::ItemReader reader(bytes);
  std::size_t items = 0;
  while (!reader.AtEnd()) {
    if (reader.Next().size() > platform::ItemReader::kMaxItem) std::abort();
    if (++items > size + 1) std::abort();  // every item takes at least one byte
  }
  std::size_t total = 0;
  for (const std::string& line : platform::SplitLines(bytes)) total += line.size();
  if (total > size) std::abort();
  return 0;
}
