// Whatever a terminal sends while the kitty keyboard protocol is pushed, in
// two reads split anywhere: the parser gives the same as from one read, and
// every key report maps to a contact, a typed key or nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/kitty_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  platform::KittyParser whole;
  const auto once = whole.Feed(bytes);
  platform::KittyParser pieces;
  auto twice = pieces.Feed(bytes.substr(0, split));
  for (auto& input : pieces.Feed(bytes.substr(split))) twice.push_back(input);
  if (once != twice || whole.Pending() != pieces.Pending()) std::abort();
  const auto contacts = platform::TerminalContactKeys::DefaultPaddles();
  for (const auto& input : once) {
    if (const auto* key = std::get_if<platform::KittyKey>(&input)) {
      platform::KeyInputFromKitty(*key, contacts, std::chrono::duration<double>(0));
    }
  }
  whole.Flush();
  return 0;
}
