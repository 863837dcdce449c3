// A practice file of any content, read as file practice reads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/practice_file.h"
#include "support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testing_support::Harness h;
  h.WriteFile("FUZZ.MOR", bytes);
  h.Type("x");  // counts unknown symbols as errors when asked
  h.Run([&] {
    const auto lines = files::ReadPracticeLines(h.app, "FUZZ.MOR");
    if (lines.value) files::NormaliseFileText(h.app, files::JoinForSending(*lines.value));
  });
  return 0;
}
