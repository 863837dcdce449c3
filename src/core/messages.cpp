#include "core/messages.h"

#include <array>
#include <utility>

#include "core/screen_layout.h"

namespace core {
namespace {

const std::string kTail = "ress <ANY KEY> to continue . . . ";

const std::array<std::pair<std::string_view, std::string>, 16>& Catalogue() {
  static const std::array<std::pair<std::string_view, std::string>, 16> catalogue = {{
      {"", " P" + kTail},
      {"More", " More to come. P" + kTail},
      {"B", " Bad Filename. P" + kTail},
      {"Bl", " Filename is blank, p" + kTail},
      {"73", " 73 ES TNX DE QQ0QQQ/MM          P" + kTail},
      {"8", " More than 8 characters, p" + kTail},
      {"D", " You tried to read a directory "},
      {"F", " File not found, p" + kTail},
      {"I", " Illegal Function Call, p" + kTail},
      {"L", " Filename must begin with a letter "},
      {"M", " Disk I/O error, possibly bad disk media "},
      {"N", " File not found, p" + kTail},
      {"O", " Oddball character, p" + kTail},
      {"Q", " QuickKeys to come. P" + kTail},
      {"R", " Ready to go? P" + kTail},
      {"T", " File is too large to open, p" + kTail},
  }};
  return catalogue;
}

bool IsNameCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void Refuse(App& app, std::string_view code) {
  ShowMessage(app, code);
  app.errorState = ErrorState::kNameRefused;
}

}  // namespace

std::string MessageText(std::string_view code) {
  for (const auto& [key, text] : Catalogue()) {
    if (key == code) return text;
  }
  return std::string(code);
}

void ShowMessage(App& app, std::string_view code) {
  ClearRows(app, 23, 24);
  const std::string text = MessageText(code);
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  ClearRows(app, 25, 25);
  PrintAt(app, 25, 10, text);
  SetNormalColours(app);
  app.keyboard.WaitKey();
}

void ValidateFileName(App& app, std::string& name) {
  // The length is tested before blanks are closed up, so "ABCD EFGH" is too long.
  for (;;) {
    app.errorState = ErrorState::kNone;
    if (name.empty()) return Refuse(app, "Bl");
    if (name.size() > 8) return Refuse(app, "8");
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    bool shortened = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      if (c == ' ' || c == '\0') {
        name.erase(i, 1);
        shortened = true;
        break;
      }
      if (!IsNameCharacter(c)) return Refuse(app, "O");
    }
    if (!shortened) return;
  }
}

}  // namespace core
