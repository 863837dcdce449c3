/*
 * Draws the parts of the screen every service shares: the header and centred titles, the sound-off
 * note, the start-up title screen with its block logo, and the row helpers other files print
 * through. ApplyColourScheme copies one of two fixed colour tables into app.colours, and the
 * routines here take their colours from that table. Those that change colours end with
 * SetNormalColours, light grey on screenBack.
 */
#include "core/screen_layout.h"

#include <array>
#include <string>

namespace core {
namespace {

constexpr std::string_view kHeader = "++++ Quorvel's MORSE CODE Software Program ++++";
constexpr std::string_view kVersionText = "Version " MORSE_VERSION " for Linux";
constexpr std::string_view kSilentNote = "Sound is off: no audio device found";
// Right-aligned in columns 66 to 79 of row 1, which the header text never reaches.
constexpr std::string_view kSoundOffNote = "Sound off";
constexpr int kSoundNoteEndCol = 79;
// With the nine-character note this is 79 + 1 - 9 = 71, so the note fills columns 71 to 79.
constexpr int kSoundNoteCol = kSoundNoteEndCol + 1 - static_cast<int>(kSoundOffNote.size());

using platform::Colour;

constexpr ColourScheme kColourScheme{
    .accentFore = Colour::kLightBlue,
    .noteFore = Colour::kLightGrey,
    .screenBack = Colour::kLightBlue,  // shown as blue: backgrounds have no bright half
    .noteBack = Colour::kBlack,
    .emphasisFore = Colour::kRed,
    .promptBack = Colour::kCyan,
    .menuFore = Colour::kWhite,
    .menuBack = Colour::kCyan,
    .menuHiFore = Colour::kYellow,
    .menuHiBack = Colour::kLightBlue,
    .menuHotFore = Colour::kYellow,
};
constexpr ColourScheme kBlackAndWhite{
    .accentFore = Colour::kBlack,
    .noteFore = Colour::kBlack,
    .screenBack = Colour::kBlack,
    .noteBack = Colour::kLightGrey,
    .emphasisFore = Colour::kWhite,
    .promptBack = Colour::kLightGrey,
    .menuFore = Colour::kWhite,
    .menuBack = Colour::kLightGrey,
    .menuHiFore = Colour::kWhite,
    .menuHiBack = Colour::kBlack,
    .menuHotFore = Colour::kWhite,
};

// INT of BASIC rounds towards minus infinity, also for negative halves.
int FloorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// "MORSE" in a 5x7 block font; '#' cells become solid blocks.
constexpr std::array<std::string_view, 7> kLogo = {
    "#   #  ###  ####   #### #####", "## ## #   # #   # #     #    ", "# # # #   # #   # #     #    ",
    "#   # #   # ####   ###  #### ", "#   # #   # #  #      # #    ", "#   # #   # #   #     # #    ",
    "#   #  ###  #   # ####  #####",
};

// Each logo character is printed as one blank; a '#' gets emphasisFore as its background, so it
// shows as a solid block.
void DrawLogo(App& app) {
  constexpr int kFirstRow = 2;
  constexpr int kFirstCol = 8;  // keeps the 29-column logo centred inside columns 5 to 39
  for (std::size_t r = 0; r < kLogo.size(); ++r) {
    const int row = kFirstRow + static_cast<int>(r);
    app.screen.Locate(row, kFirstCol);
    for (char c : kLogo[r]) {
      if (c == '#') {
        app.screen.SetColour(app.colours.noteFore, app.colours.emphasisFore);
      } else {
        SetNormalColours(app);
      }
      app.screen.Print(" ");
    }
  }
  SetNormalColours(app);
}

}  // namespace

void SetNormalColours(App& app) { app.screen.SetColour(Colour::kLightGrey, app.colours.screenBack); }

void PrintAt(App& app, int row, int col, std::string_view text) {
  app.screen.Locate(row, col);
  app.screen.Print(text);
}

// Each row gets as many blanks as the screen has columns, so only 40 on the title screen.
void ClearRows(App& app, int first, int last) {
  const std::string blanks(static_cast<std::size_t>(app.screen.Cols()), ' ');
  for (int row = first; row <= last; ++row) PrintAt(app, row, 1, blanks);
}

// The header is repainted at once so that it takes the new colours.
void ApplyColourScheme(App& app, ColourMode mode) {
  app.colours = mode == ColourMode::kColour ? kColourScheme : kBlackAndWhite;
  SetNormalColours(app);
  ShowBanner(app, kDefaultBanner, 1);
}

// The header path ignores row and always uses rows 1 and 2, leaving row 2 blank for an empty
// title. Other titles start at INT((80 - length) / 2) - 1, never left of column 5, with the first
// 70 characters on row and the rest below. A 40-character title starts at 19. A 76-character title
// would start at 1 and is moved to 5, and its 6-character rest starts at 36.
void ShowBanner(App& app, std::string_view title, int row) {
  if (title.empty() || title == kDefaultBanner) {
    app.screen.SetColour(Colour::kWhite, app.colours.promptBack);
    ClearRows(app, 1, 2);
    PrintAt(app, 1, 13, kHeader);
    if (!title.empty()) PrintAt(app, 2, 18, title);
    SetNormalColours(app);
    ShowSoundNote(app);
    return;
  }
  ClearRows(app, row, row + 1);
  app.screen.SetColour(Colour::kWhite, app.colours.screenBack);
  const int length = static_cast<int>(title.size());
  int col = FloorHalf(80 - length) - 1;
  if (col < 5) col = 5;
  PrintAt(app, row, col, title.substr(0, 70));
  if (length > 70) {
    const std::string_view rest = title.substr(70);
    int restCol = FloorHalf(80 - static_cast<int>(rest.size())) - 1;
    if (restCol < 1) restCol = 1;  // titles this long are the caller's fault; keep them on screen
    PrintAt(app, row + 1, restCol, rest);
  }
  SetNormalColours(app);
}

void ShowSoundNote(App& app) {
  platform::TextScreen& screen = app.screen;
  if (screen.Cols() != 80) return;  // the title screen has a note of its own
  // The note's state is read back from the screen cells rather than kept, so the row is rewritten
  // only when it disagrees with the sound state.
  bool shown = true;
  for (std::size_t i = 0; i < kSoundOffNote.size(); ++i) {
    shown = shown && screen.CellAt(1, kSoundNoteCol + static_cast<int>(i)).ch ==
                         static_cast<unsigned char>(kSoundOffNote[i]);
  }
  const bool silent = app.sound.IsSilent();
  if (silent == shown) return;
  // Writing cells through SetCell rather than Print is how the cursor and current colours stay as
  // they were.
  const std::uint8_t attr = platform::MakeAttr(Colour::kWhite, app.colours.promptBack);
  for (std::size_t i = 0; i < kSoundOffNote.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(silent ? kSoundOffNote[i] : ' ');
    screen.SetCell(1, kSoundNoteCol + static_cast<int>(i), {ch, attr});
  }
}

// Reconnect is tried only while sound is off; the note then follows whatever IsSilent reports
// after the attempt.
void CheckSound(App& app) {
  if (app.sound.IsSilent()) app.sound.Reconnect();
  ShowSoundNote(app);
}

// At 40 columns ShowSoundNote does nothing, so the title screen prints its own note on row 19.
// After the key, the screen goes back to 80 columns, cleared, with the print area reset.
void ShowTitleScreen(App& app) {
  app.screen.Locate(1, 1);
  app.screen.ShowCursor(false);
  app.screen.SetWidth(40);
  SetNormalColours(app);
  app.screen.Cls();
  DrawLogo(app);
  SetNormalColours(app);
  PrintAt(app, 14, 12, "MORSE CODE PROGRAM");
  PrintAt(app, 16, 15, kVersionText);
  // The only place that says sound is off: the program paces itself silently.
  if (app.sound.IsSilent()) PrintAt(app, 19, 3, kSilentNote);
  app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
  PrintAt(app, 23, 5, " Press <ANY_KEY> to continue . . ");
  SetNormalColours(app);
  app.keyboard.WaitKey();
  app.screen.SetWidth(80);
  SetNormalColours(app);
  app.screen.Cls();
  app.screen.ResetPrintArea();
}

std::string_view ProgramVersion() { return MORSE_VERSION; }

}  // namespace core
