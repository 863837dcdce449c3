#pragma once
// A line typed at the cursor, with echo and Backspace, ended by Enter (the
// cursor then goes to the next line). No question mark is shown.

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace platform {

std::string LineInput(TextScreen& screen, Keyboard& keyboard, std::string_view prompt = {});

}  // namespace platform
