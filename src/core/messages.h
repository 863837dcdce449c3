#pragma once
#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// The messages of the catalogue. Most end by asking for any key.
enum class Message {
  kPressAnyKey,
  kMoreToCome,
  kBadFileName,
  kBlankFileName,
  kSignOff,  // the closing greeting of the Learning help
  kNameTooLong,
  kDirectory,
  kFileNotFound,
  kIllegalFunctionCall,
  kNameNotALetterFirst,
  kDiskError,
  kOddballCharacter,
  kQuickKeysToCome,
  kReadyToGo,
  kFileTooLarge,
};

// A message on row 25 that waits for any key (the key is consumed).
void ShowMessage(App& app, Message message);
// The same for a text made up by the caller.
void ShowMessageText(App& app, std::string_view text);
// The text of a message.
std::string MessageText(Message message);
// A file name after the check.
struct CheckedName {
  // Upper-cased and closed up; when refused, as far as the check had got.
  std::string name;
  bool refused = false;  // refused, after its message
};

// Checks a typed or chosen file name.
CheckedName ValidateFileName(App& app, std::string name);

}  // namespace core
