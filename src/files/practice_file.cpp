#include "files/practice_file.h"

#include <cctype>

#include "platform/text_items.h"
#include "shell/error_trap.h"

namespace files {

bool ReadPracticeLines(shell::App& app, const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  if (!shell::Trapped(app, [&] { return app.files.ReadFile(name, bytes); })) return false;
  lines = platform::SplitLines(bytes);
  return true;
}

std::string JoinForSending(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    for (const char c : line) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    text.push_back(' ');
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace files
