#pragma once
// Screen layout, colours and banners shared by every service.

#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// The header's second row before the first menu bar (43 characters).
inline constexpr std::string_view kDefaultBanner = "    Morse code training for radio amateurs ";

// Fills the colour table from "COL" or "BW" (an empty name first becomes
// "COL"; any other name changes no slot), sets 7 on screenBack and paints the
// header.
void ApplyColourScheme(App& app, std::string& colourName);
// Blanks rows first..last with 80 blanks each in the current colours.
void ClearRows(App& app, int first, int last);
// The header (empty title or kDefaultBanner) or a centred service title.
void ShowBanner(App& app, std::string_view title, int row);
// The 40-column start-up title screen; waits for a key.
void ShowTitleScreen(App& app);
// The normal colours, 7 on screenBack, that every routine leaves behind.
void SetNormalColours(App& app);
// The version the title screen shows ("3.0").
std::string_view ProgramVersion();
// Positions the cursor and prints (row, column from 1).
void PrintAt(App& app, int row, int col, std::string_view text);

}  // namespace core
