/*
 * Checks colour schemes, the header banner, row clearing, the title screen and the sound note.
 * ApplyColourScheme fills every slot of app.colours for a mode and then repaints the header rows.
 * ShowBanner either repaints the header or puts a service title near the centre of a given row.
 * ClearRows blanks an inclusive range of rows in the current colours. ShowTitleScreen switches to
 * 40 columns, draws a logo, waits for a key, then leaves a clear 80-column screen. ShowSoundNote
 * writes into row 1 without moving the cursor or changing colours.
 */
#include "core/screen_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

using platform::Colour;
using testing_support::Harness;

struct SchemeCase {
  core::ColourMode mode;
  core::ColourScheme expected;
};

// Compares all eleven slots one by one.
bool SameScheme(const core::ColourScheme& a, const core::ColourScheme& b) {
  return a.accentFore == b.accentFore && a.noteFore == b.noteFore && a.screenBack == b.screenBack &&
         a.noteBack == b.noteBack && a.emphasisFore == b.emphasisFore && a.promptBack == b.promptBack &&
         a.menuFore == b.menuFore && a.menuBack == b.menuBack && a.menuHiFore == b.menuHiFore &&
         a.menuHiBack == b.menuHiBack && a.menuHotFore == b.menuHotFore;
}

// The expected schemes are positional, in ColourScheme's field order.
constexpr core::ColourScheme kCol{Colour::kLightBlue, Colour::kLightGrey, Colour::kLightBlue, Colour::kBlack,
                                  Colour::kRed,       Colour::kCyan,      Colour::kWhite,     Colour::kCyan,
                                  Colour::kYellow,    Colour::kLightBlue, Colour::kYellow};
constexpr core::ColourScheme kBw{Colour::kBlack, Colour::kBlack,     Colour::kBlack, Colour::kLightGrey,
                                 Colour::kWhite, Colour::kLightGrey, Colour::kWhite, Colour::kLightGrey,
                                 Colour::kWhite, Colour::kBlack,     Colour::kWhite};
// Start every case from a scheme that neither mode produces, to see which slots change.
constexpr core::ColourScheme kUntouched{Colour::kBlue,    Colour::kGreen, Colour::kCyan,      Colour::kRed,
                                        Colour::kMagenta, Colour::kBrown, Colour::kLightGrey, Colour::kBlue,
                                        Colour::kGreen,   Colour::kCyan,  Colour::kRed};

TEST(ApplyColourScheme, FillsEverySlotOfTheModeAndAlwaysRepaintsHeader) {
  const SchemeCase cases[] = {
      {core::ColourMode::kColour, kCol},
      {core::ColourMode::kBlackAndWhite, kBw},
  };
  for (const auto& c : cases) {
    Harness h;
    h.app.colours = kUntouched;
    core::ApplyColourScheme(h.app, c.mode);
    // Starting from kUntouched means a slot the mode leaves alone would fail this comparison.
    EXPECT_TRUE(SameScheme(h.app.colours, c.expected)) << core::ColourText(c.mode);
    EXPECT_EQ(h.Text(1, 13, 59), "++++ Quorvel's MORSE CODE Software Program ++++")
        << core::ColourText(c.mode);
    EXPECT_EQ(h.Text(2, 18, 60), core::kDefaultBanner) << core::ColourText(c.mode);
    // The % 8 reduces promptBack to the range a cell background shows.
    EXPECT_EQ(h.Back(1, 1), static_cast<int>(c.expected.promptBack) % 8) << core::ColourText(c.mode);
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey) << core::ColourText(c.mode);
    // The current background is the scheme's screenBack converted by AsBackground. The next test
    // shows that in colour mode it is blue (1), not light blue.
    EXPECT_EQ(h.screen.Back(), platform::AsBackground(c.expected.screenBack)) << core::ColourText(c.mode);
  }
}

TEST(ApplyColourScheme, ColourBackgroundIsBlueNotLightBlue) {
  Harness h;
  core::ApplyColourScheme(h.app, core::ColourMode::kColour);
  core::ClearRows(h.app, 5, 5);
  EXPECT_EQ(h.Back(5, 40), 1);
  EXPECT_EQ(h.Fore(5, 40), 7);
}

TEST(ShowBanner, EmptyTitlePaintsHeaderRowsAndLeavesRowTwoBlank) {
  Harness h;
  h.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kLightBlue);
  core::PrintAt(h.app, 2, 1, "old text on row two");
  // An empty title repaints rows 1 and 2, white (15) on background 3 across the full width, and
  // blanks any old text on row 2.
  core::ShowBanner(h.app, "", 12);
  EXPECT_EQ(h.RowText(2), std::string(80, ' '));
  EXPECT_EQ(h.Text(1, 13, 59), "++++ Quorvel's MORSE CODE Software Program ++++");
  for (int col : {1, 40, 80}) {
    EXPECT_EQ(h.Fore(1, col), 15);
    EXPECT_EQ(h.Back(1, col), 3);
    EXPECT_EQ(h.Back(2, col), 3);
  }
  EXPECT_EQ(h.RowText(12), std::string(80, ' '));  // the row argument is not used
}

TEST(ShowBanner, ServiceTitlesSitOneColumnLeftOfCentreAndSplitAfterSeventy) {
  struct Case {
    std::string title;
    int column;
    std::string secondRow;  // text expected alone on the next row
    int secondColumn;
  };
  const std::string seventy(70, 'x');
  // The column is (80 - length) / 2 - 1, raised to at least 5. For "AB", 78 / 2 - 1 = 38; for the
  // 31-character title, 49 / 2 - 1 = 23; for 69 characters, 11 / 2 - 1 = 4, raised to 5. Past 70
  // characters the rest is centred alone on the next row: "Z" at 79 / 2 - 1 = 38, "1234" at 37.
  const Case cases[] = {
      {"+++++ FILE DELETE SERVICE +++++", 23, "", 0},
      {"AB", 38, "", 0},
      {std::string(69, 'y'), 5, "", 0},  // raised to column 5
      {seventy, 5, "", 0},
      {seventy + "Z", 5, "Z", 38},
      {seventy + "1234", 5, "1234", 37},
  };
  for (const auto& c : cases) {
    Harness h;
    core::ShowBanner(h.app, c.title, 4);
    // Only the first 70 characters go on the title's own row.
    const std::string firstPart = c.title.substr(0, 70);
    EXPECT_EQ(h.Text(4, c.column, c.column + static_cast<int>(firstPart.size()) - 1), firstPart) << c.title;
    EXPECT_EQ(h.Fore(4, c.column), 15) << c.title;
    // The title is white on blue, and the calls after it leave the current colours light grey on
    // blue.
    EXPECT_EQ(h.Back(4, c.column), 1) << c.title;
    if (c.secondRow.empty()) {
      EXPECT_EQ(h.RowText(5), std::string(80, ' ')) << c.title;
    } else {
      std::string expected(80, ' ');
      expected.replace(static_cast<std::size_t>(c.secondColumn - 1), c.secondRow.size(), c.secondRow);
      EXPECT_EQ(h.RowText(5), expected) << c.title;
    }
    EXPECT_EQ(h.screen.Fore(), platform::Colour::kLightGrey);
    EXPECT_EQ(h.screen.Back(), platform::Colour::kBlue);
  }
}

TEST(ClearRows, BlanksRowsInCurrentColoursAndDoesNothingWhenReversed) {
  Harness h;
  core::PrintAt(h.app, 24, 1, "keep me");
  core::PrintAt(h.app, 25, 1, "keep me too");
  // A reversed range is left alone, so both rows keep their text.
  core::ClearRows(h.app, 25, 24);
  EXPECT_EQ(h.Text(24, 1, 7), "keep me");
  EXPECT_EQ(h.Text(25, 1, 11), "keep me too");

  h.screen.SetColour(platform::Colour::kYellow, platform::Colour::kRed);
  core::ClearRows(h.app, 24, 25);
  EXPECT_EQ(h.RowText(24), std::string(80, ' '));
  EXPECT_EQ(h.RowText(25), std::string(80, ' '));
  EXPECT_EQ(h.Back(25, 80), 4);
  // The attribute pairs the current yellow foreground (14) with the red background (4).
  EXPECT_EQ(h.CellAt(24, 1).attr, platform::MakeAttr(14, 4));
}

// A sound device without audio, to see the title screen's notice.
class SilentSound : public testing_support::RecordingSound {
 public:
  using RecordingSound::RecordingSound;
  // Reporting silence makes the title screen show its sound-off notice on row 19.
  bool IsSilent() const override { return true; }
};

TEST(ShowTitleScreen, DrawsLogoInFortyColumnsAndWaitsForKey) {
  Harness look;
  look.app.colours = kCol;
  // No key scripted: the run stops at the wait, with the title screen showing.
  EXPECT_FALSE(look.Run([&] { core::ShowTitleScreen(look.app); }));
  // While it waits, the title screen is 40 columns wide.
  EXPECT_EQ(look.screen.Cols(), 40);
  EXPECT_EQ(look.Text(14, 12, 29), "MORSE CODE PROGRAM");
  EXPECT_EQ(look.Text(23, 5, 37), " Press <ANY_KEY> to continue . . ");
  EXPECT_EQ(look.Fore(23, 5), static_cast<int>(kCol.noteFore));
  EXPECT_EQ(look.Back(23, 5), static_cast<int>(kCol.noteBack));
  int blocks = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 40; ++col) {
      // Logo cells are found by their emphasisFore background. Every one must lie within rows 2 to
      // 8 and columns 5 to 39 and use noteFore as its foreground.
      if (look.Back(row, col) != static_cast<int>(kCol.emphasisFore)) continue;
      ++blocks;
      EXPECT_TRUE(row >= 2 && row <= 8 && col >= 5 && col <= 39) << row << "," << col;
      EXPECT_EQ(look.Fore(row, col), static_cast<int>(kCol.noteFore));
    }
  }
  EXPECT_GT(blocks, 0);
  // The harness's own sound device is not silent, so no notice appears.
  EXPECT_EQ(look.RowText(19).find("Sound is off"), std::string::npos);
}

TEST(ShowTitleScreen, LeavesAClearEightyColumnScreenAfterTheKey) {
  Harness after;
  after.app.colours = kCol;
  after.Type("x");
  // The key ends the wait and is read, leaving none pending.
  EXPECT_TRUE(after.Run([&] { core::ShowTitleScreen(after.app); }));
  EXPECT_EQ(after.screen.Cols(), 80);
  EXPECT_EQ(after.RowText(14), std::string(80, ' '));
  // Row 14, where the logo's caption was, is blank on blue (1), with the cursor hidden.
  EXPECT_EQ(after.Back(14, 1), 1);
  EXPECT_FALSE(after.screen.CursorVisible());
  EXPECT_EQ(after.keyboard.Pending(), 0u);
}

TEST(ShowTitleScreen, SaysOnceThatSoundIsOffWhenNoAudioDevice) {
  Harness h;
  SilentSound silent{h.clock};
  // The App is built from its own device set so the silent sound takes the place of the harness's
  // recording one; the other devices are the harness's.
  core::App app(core::Devices{h.screen, h.keyboard, silent, h.clock, h.random, h.files, h.printer, h.Dir()});
  app.colours = kCol;
  EXPECT_FALSE(h.Run([&] { core::ShowTitleScreen(app); }));
  EXPECT_NE(h.RowText(19).find("Sound is off: no audio device found"), std::string::npos);
}

}  // namespace

namespace {

// The note is drawn in the middle of passes, between a character's echo and
// the next: the cursor and colours must be left exactly as they were.
TEST(ShowSoundNote, LeavesCursorAndColoursAndSkipsTheTitleScreen) {
  Harness h;
  core::ShowBanner(h.app, core::kDefaultBanner, 1);
  h.sound.silent = true;
  h.app.screen.Locate(12, 33);
  h.app.screen.SetColour(Colour::kYellow, Colour::kRed);
  core::ShowSoundNote(h.app);
  // The note fills columns 66 to 80 of row 1 in the header's colours, which is why a banner is
  // drawn first.
  EXPECT_EQ(h.Text(1, 66, 80), "     Sound off ");
  EXPECT_EQ(h.app.screen.CellAt(1, 71).attr, h.app.screen.CellAt(1, 10).attr);  // the header's colours
  EXPECT_EQ(h.app.screen.CursorRow(), 12);
  EXPECT_EQ(h.app.screen.CursorCol(), 33);
  EXPECT_EQ(h.app.screen.Fore(), Colour::kYellow);
  EXPECT_EQ(h.app.screen.Back(), Colour::kRed);

  h.app.screen.SetWidth(40);
  // At 40 columns, the title screen's width, no note is drawn and row 1 reads blank.
  core::ShowSoundNote(h.app);
  EXPECT_EQ(h.RowText(1), std::string(40, ' '));
}

}  // namespace
