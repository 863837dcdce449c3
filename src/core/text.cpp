/*
 * Upper-cases only ASCII letters, for single characters and strings, and waits for keys in upper
 * case.
 */
#include "core/text.h"

namespace core {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

platform::Key WaitUpperKey(App& app) { return app.keyboard.WaitKey().Upper(); }

bool WaitYesNo(App& app) {
  // Every key other than Y or N is ignored.
  for (;;) {
    const platform::Key key = WaitUpperKey(app);
    if (key.Is('Y')) return true;
    if (key.Is('N')) return false;
  }
}

}  // namespace core
