// A help file of any content in the working folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/help_text.h"
#include "support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testing_support::Harness h;
  h.WriteFile("MORSECOM.TXT", bytes);
  // The three sections are shown in turn, each from the same written file.
  for (const core::HelpSection section :
       {core::HelpSection::kCanadianTest, core::HelpSection::kChangesForThisTest,
        core::HelpSection::kLongTest}) {
    // Row is set back to 3 before each section, so no section starts from a row left by another.
    int row = 3;
    core::ShowHelpSection(h.app, section, row);
  }
  return 0;
}
