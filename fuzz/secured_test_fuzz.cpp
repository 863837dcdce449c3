// A candidate at a secured system pressing any keys through a whole test.
// Once sending has started, the test may only end with the system still
// secured when the pass never returned to the menu, unless the securing
// password was typed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "examiner/examiner_file.h"
#include "exams/test_pass.h"
#include "platform/keyboard.h"
#include "support/harness.h"

namespace {

constexpr std::string_view kPassword = "Secret1";
// Seconds between two keys: keys fall before, during and after the sending.
constexpr double kKeyGap = 0.1;

platform::Key KeyFor(std::uint8_t byte) {
  namespace keys = platform::keys;
  static constexpr platform::Key kExtended[] = {keys::kUp,     keys::kDown,     keys::kLeft,
                                                keys::kRight,  keys::kHome,     keys::kEnd,
                                                keys::kPageUp, keys::kPageDown, keys::kDel};
  if (byte >= 0xf0 && byte - 0xf0 < static_cast<int>(std::size(kExtended))) return kExtended[byte - 0xf0];
  return platform::Key(static_cast<char>(byte));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing_support::Harness h;
  h.app.systemSecured = true;
  h.app.securingPassword = std::string(kPassword);
  for (std::size_t i = 0; i < size; ++i) h.keyboard.Push(KeyFor(data[i]), static_cast<double>(i) * kKeyGap);
  exams::TestPaper paper{.text = "EE "};
  const bool returned = h.Run([&] { exams::RunTestPass(h.app, paper, morse::SendMode::kTest); });
  bool sent = false;
  for (const auto& event : h.sound.events) sent = sent || event.kind == testing_support::SoundEvent::kTone;
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  if (returned && sent && h.app.systemSecured && typed.find(kPassword) == std::string_view::npos) {
    std::fputs("the test returned on a secured system without the securing password\n", stderr);
    std::abort();
  }
  return 0;
}
