/*
 * Upper-cases only a to z, leaving other bytes unchanged. Key reads go through it, so callers test
 * capitals.
 */
#include "shell/text.h"

namespace shell {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string WaitUpperKey(App& app) { return Upper(app.keyboard.WaitKey()); }

// Other keys are ignored; it returns only on y or n, in either case.
bool WaitYesNo(App& app) {
  for (;;) {
    const std::string key = WaitUpperKey(app);
    if (key == "Y") return true;
    if (key == "N") return false;
  }
}

}  // namespace shell
