// The settings file as anyone may have left it: never a crash, and what is
// read is always a setting the program can run with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const setup::StoredSettings stored = setup::ParseSettingsFile(bytes);
  if (stored.settings.wpm <= 0) std::abort();
  setup::FormatSettingsFile(stored.settings, 17.0F);
  return 0;
}
