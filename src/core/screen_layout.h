#pragma once
// Screen layout, colours and banners shared by every service.

#include <string>
#include <string_view>

#include "core/app.h"

namespace core {

// The header's second row before the first menu bar (43 characters).
inline constexpr std::string_view kDefaultBanner = "    Morse code training for radio amateurs ";

// Fills the colour table of the mode, sets 7 on screenBack and paints the
// header.
void ApplyColourScheme(App& app, ColourMode mode);
// Blanks rows first..last with 80 blanks each in the current colours.
void ClearRows(App& app, int first, int last);
// The header (empty title or kDefaultBanner) or a centred service title.
void ShowBanner(App& app, std::string_view title, int row);
// While sound is off, "Sound off" at the right end of the header row (clear
// of the header text); cleared again once sound is back. Leaves the cursor
// and colours as they were, so it can be called in the middle of a pass.
void ShowSoundNote(App& app);
// At the start of a pass: tries to get sound back if it is off, and shows or
// clears the note to match.
void CheckSound(App& app);
// The 40-column start-up title screen; waits for a key.
void ShowTitleScreen(App& app);
// The normal colours, 7 on screenBack, that every routine leaves behind.
void SetNormalColours(App& app);
// The version the title screen shows ("3.0").
std::string_view ProgramVersion();
// Positions the cursor and prints (row, column from 1).
void PrintAt(App& app, int row, int col, std::string_view text);

}  // namespace core
