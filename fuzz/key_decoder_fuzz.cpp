// Whatever a terminal sends after an Esc, and any character or key code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::IsCompleteEscapeSequence(bytes);
  platform::DecodeEscapeSequence(bytes);
  if (size >= 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    platform::DecodeCharacter(static_cast<char32_t>(value));
    platform::DecodeKeyCode(static_cast<int>(value));
  }
  return 0;
}
