/*
 * Builds the catalogue's message texts, shows one on row 25 until a key is pressed, and checks
 * file names before they are used. ValidateFileName reports each refusal through ShowMessage, so
 * by the time a refused name comes back to the caller, the user has already been told and a key
 * has been read.
 */
#include "core/messages.h"

#include "core/screen_layout.h"

namespace core {
namespace {

// The tail leaves out its first letter, so each message supplies "P" or "p" to suit the sentence
// before it.
const std::string kTail = "ress <ANY KEY> to continue . . . ";

bool IsNameCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

CheckedName Refuse(App& app, Message message, std::string name) {
  ShowMessage(app, message);
  return {std::move(name), true};
}

}  // namespace

std::string MessageText(Message message) {
  switch (message) {
    case Message::kPressAnyKey: return " P" + kTail;
    case Message::kMoreToCome: return " More to come. P" + kTail;
    case Message::kBadFileName: return " Bad Filename. P" + kTail;
    case Message::kBlankFileName: return " Filename is blank, p" + kTail;
    case Message::kSignOff: return " 73 ES TNX DE QQ0QQQ/MM          P" + kTail;
    case Message::kNameTooLong: return " More than 8 characters, p" + kTail;
    case Message::kDirectory: return " You tried to read a directory ";
    case Message::kFileNotFound: return " File not found, p" + kTail;
    case Message::kIllegalFunctionCall: return " Illegal Function Call, p" + kTail;
    case Message::kNameNotALetterFirst: return " Filename must begin with a letter ";
    case Message::kDiskError: return " Disk I/O error, possibly bad disk media ";
    case Message::kOddballCharacter: return " Oddball character, p" + kTail;
    case Message::kQuickKeysToCome: return " QuickKeys to come. P" + kTail;
    case Message::kReadyToGo: return " Ready to go? P" + kTail;
    case Message::kFileTooLarge: return " File is too large to open, p" + kTail;
  }
  return {};
}

void ShowMessage(App& app, Message message) { ShowMessageText(app, MessageText(message)); }

// Rows 23 and 24 are blanked in the caller's colours and only row 25 in the prompt colours; the
// key pressed is read and dropped.
void ShowMessageText(App& app, std::string_view text) {
  ClearRows(app, 23, 24);
  app.screen.SetColour(platform::Colour::kWhite, app.colours.promptBack);
  ClearRows(app, 25, 25);
  PrintAt(app, 25, 10, text);
  SetNormalColours(app);
  app.keyboard.WaitKey();
}

// Each pass refuses an empty or over-long name, upper-cases it, then removes the first blank or
// NUL and starts again, so the checks see the shorter name: "ab c" becomes "AB C", then "ABC",
// which passes. A name of one blank closes up to "" and is refused as blank.
CheckedName ValidateFileName(App& app, std::string name) {
  // The length is tested before blanks are closed up, so "ABCD EFGH" is too long.
  for (;;) {
    if (name.empty()) return Refuse(app, Message::kBlankFileName, std::move(name));
    if (name.size() > 8) return Refuse(app, Message::kNameTooLong, std::move(name));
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
      if (!IsNameCharacter(c)) return Refuse(app, Message::kOddballCharacter, std::move(name));
    }
    if (!shortened) return {std::move(name), false};
  }
}

}  // namespace core
