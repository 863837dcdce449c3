#pragma once
// Saving and restoring screen rectangles under pop-up windows. Note that the
// columns come before the rows, as they always have.

#include <vector>

#include "platform/text_screen.h"

namespace ui {

int ScreenSaveSize(int left, int right, int top, int bottom);
void SaveScreenRect(const platform::TextScreen& screen, int left, int right, int top, int bottom,
                    std::vector<int>& buffer);
void RestoreScreenRect(platform::TextScreen& screen, int left, int right, int top, int bottom,
                       const std::vector<int>& buffer);

}  // namespace ui
