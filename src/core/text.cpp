#include "core/text.h"

namespace core {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

std::string WaitUpperKey(App& app) { return Upper(app.keyboard.WaitKey()); }

bool WaitYesNo(App& app) {
  for (;;) {
    const std::string key = WaitUpperKey(app);
    if (key == "Y") return true;
    if (key == "N") return false;
  }
}

}  // namespace core
