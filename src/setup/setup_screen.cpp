/*
 * Lets the student change speed, pitch, code bars, colour and calibration, and loads and saves
 * them in the settings file. RunScreen redraws the help and every row after each key, moves the
 * highlighted row with Up and Down, sends D to defaults or a sound demo, and passes any other key
 * to HandleRowKey, which edits app.settings in place. SetupScreen loads the file, runs the screen
 * and saves; the temporary screen runs it without loading or saving. LoadSettingsAtStartUp writes
 * a file of defaults only when none exists.
 */
#include "setup/setup_screen.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/error_trap.h"
#include "core/help_text.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "morse/elements.h"
#include "platform/keyboard.h"
#include "setup/settings_file.h"

namespace setup {

namespace {

// Rows 6 to 10 must stay consecutive: the arrow wrapping in EnterThreeDigits and the entry offset
// in SetupScreen both count on it; row 11 is left blank before Accept.
constexpr int kSpeedRow = 6;
constexpr int kFrequencyRow = 7;
constexpr int kVideoRow = 8;
constexpr int kColourRow = 9;
constexpr int kCalibrationRow = 10;
constexpr int kAcceptRow = 12;
constexpr int kValueCol = 62;

bool IsDigitKey(platform::Key key) {
  return key.IsOrdinary() && std::isdigit(static_cast<unsigned char>(key.Char())) != 0;
}

// A number as the screen shows it: the sign blank, no trailing blank.
std::string NumberText(int value) { return " " + core::BareNumber(value); }

// The help shown under the screen depends only on which row is current.
void ShowHelpLines(core::App& app, int row) {
  const std::string demoLine = "         <D> for Demo (before or after changing value) . . .";
  switch (row) {
    case kSpeedRow:
      core::PrintAt(app, 15, 10, "Speed must be between 5 and 40 WPM");
      core::PrintAt(app, 16, 1, demoLine);
      break;
    case kFrequencyRow:
      core::PrintAt(app, 15, 10, "Frequency must be between 300 and 999 cps");
      core::PrintAt(app, 16, 1, demoLine);
      break;
    case kVideoRow:
    case kColourRow: core::PrintAt(app, 15, 10, "Use <ANY_KEY> to toggle"); break;
    case kCalibrationRow: {
      int helpRow = 15;
      core::ShowHelpSection(app, core::HelpSection::kCalibration, helpRow);
      break;
    }
    // Reached for the Accept row, the only row where RunScreen applies defaults on D.
    default: core::PrintAt(app, 13, 10, "or <D> for defaults (30, 550, OFF, COL, 180)"); break;
  }
}

// Only the value is drawn through ShowSetupField, so only it is highlighted; the trailing unit
// text is printed in normal colours.
void ShowSettingLine(core::App& app, int row, std::string_view label, std::string_view value,
                     std::string_view after, int currentRow) {
  core::PrintAt(app, row, 10, label);
  core::PrintAt(app, row, 60, "- ");
  app.screen.Locate(row, kValueCol);
  ShowSetupField(app, value, row, currentRow);
  app.screen.Print(after);
}

void ShowSettingLines(core::App& app, int currentRow) {
  const core::Settings& s = app.settings;
  ShowSettingLine(app, kSpeedRow, "Words Per Minute   5 < WPM < 40", NumberText(s.wpm), "", currentRow);
  ShowSettingLine(app, kFrequencyRow, "Frequency", NumberText(s.frequency), " cps", currentRow);
  ShowSettingLine(app, kVideoRow, "Video display of code ON or OFF?", core::VideoText(s.codeBars), "",
                  currentRow);
  ShowSettingLine(app, kColourRow, "<C>olour or <B>lack and White", core::ColourText(s.colour), "",
                  currentRow);
  ShowSettingLine(app, kCalibrationRow, "Calibrate for three minute test", NumberText(s.calibration),
                  " seconds", currentRow);
  ShowSettingLine(app, kAcceptRow, "All OK? Scroll to here, <ENTER> to accept", "Accept", "", currentRow);
}

void ShowEntry(core::App& app, int row, std::string_view text) {
  app.screen.Locate(row, kValueCol);
  ShowSetupField(app, text, row, row);
}

// Skips the blank row 11 and wraps: 10 goes to 12, and 12 back to 6.
int RowBelow(int row) {
  if (row == kCalibrationRow) return kAcceptRow;
  if (row == kAcceptRow) return kSpeedRow;
  return row + 1;
}

int RowAbove(int row) {
  if (row == kAcceptRow) return kCalibrationRow;
  if (row == kSpeedRow) return kAcceptRow;
  return row - 1;
}

// The letter K, four times, at the current speed and pitch; each ends in
// one silence of three dits.
void PlayDemo(core::App& app) {
  using morse::ElementKind;
  // WaitHeard blocks until the whole demo has sounded, so no key is read while it plays.
  const morse::PassTiming timing = morse::TimingFor(app.settings);
  std::vector<morse::Element> demo;
  for (int i = 0; i < 4; ++i) {
    demo.insert(demo.end(), {{ElementKind::kDah, timing.dah},
                             {ElementKind::kGap, timing.dit},
                             {ElementKind::kDit, timing.dit},
                             {ElementKind::kGap, timing.dit},
                             {ElementKind::kDah, timing.dah},
                             {ElementKind::kCharacterGap, 3 * timing.dit}});
  }
  app.sound.WaitHeard(morse::QueueElements(app.sound, app.settings.frequency, demo));
}

// Two keys: a digit, then Enter or a second digit.
void EnterSpeed(core::App& app, platform::Key first) {
  // A non-digit first key does nothing. For example '3','5' gives 35, which is kept, while '4','5'
  // gives 45 and '3',Enter gives 3, both out of range, so the speed stays as it was.
  if (!IsDigitKey(first)) return;
  const std::string digit(1, first.Char());
  ShowEntry(app, kSpeedRow, digit + " ");
  const platform::Key second = app.keyboard.WaitKey();
  const double number =
      second == platform::keys::kEnter ? core::Val(digit) : core::Val(digit + second.Text());
  if (number >= 5 && number <= 40) app.settings.wpm = static_cast<int>(number);
}

// Up to three digits, ended by Enter or by the number passing 99. Returns
// the accepted number, or -1 when the entry ends without one. With arrows,
// an Up or Down arrow counts as Enter and also moves currentRow.
int EnterThreeDigits(core::App& app, int row, platform::Key first, int low, int high, int* currentRow) {
  // For example '5','5','0' gives 55, which is at most 99 and waits for more, then 550, which
  // passes 99 and is returned at once because it is within 300 to 999.
  if (!IsDigitKey(first)) return -1;
  std::string digits(1, first.Char());
  for (;;) {
    std::string shown = digits;
    shown.resize(3, ' ');
    ShowEntry(app, row, shown);
    const platform::Key key = core::WaitUpperKey(app);
    bool enter = key == platform::keys::kEnter;
    if (currentRow != nullptr && (key == platform::keys::kUp || key == platform::keys::kDown)) {
      enter = true;
      *currentRow += key == platform::keys::kUp ? -1 : 1;
      // Arrows during an entry wrap among the speed to calibration rows only, so the Accept row is
      // never reached this way; the new row shows on the next redraw because currentRow is passed
      // by reference.
      if (*currentRow < kSpeedRow) *currentRow = kCalibrationRow;
      if (*currentRow > kCalibrationRow) *currentRow = kSpeedRow;
    } else if (!enter && !IsDigitKey(key)) {
      return -1;
    }
    // Enter adds no digit, so the number is whatever was typed before it.
    if (!enter) digits += key.Char();
    const int number = static_cast<int>(core::Val(digits));
    if (enter || number > 99) return number >= low && number <= high ? number : -1;
    // Leading zeros can hold the number at 99 or below; the field has room
    // for three digits only.
    if (digits.size() >= 3) return -1;
  }
}

// D never reaches this test, because RunScreen takes D first; on the video and colour rows it does
// nothing.
bool IsToggleKey(platform::Key key) { return key != platform::keys::kEnter && key.IsOrdinary(); }

void ToggleVideo(core::App& app) { app.settings.codeBars = !app.settings.codeBars; }

void ToggleColour(core::App& app) {
  app.settings.colour = app.settings.colour == core::ColourMode::kColour ? core::ColourMode::kBlackAndWhite
                                                                         : core::ColourMode::kColour;
  // The scheme is applied at once, so the next redraw already uses the new colours.
  core::ApplyColourScheme(app, app.settings.colour);
}

// Step 8 of the screen: the key acts on the current row. True when the
// screen is accepted.
bool HandleRowKey(core::App& app, platform::Key key, int& currentRow) {
  // The key that reaches here starts the entry for the current row. Only Enter on the Accept row
  // returns true.
  switch (currentRow) {
    case kSpeedRow: EnterSpeed(app, key); break;
    case kFrequencyRow: {
      const int number = EnterThreeDigits(app, kFrequencyRow, key, 300, 999, &currentRow);
      if (number >= 0) app.settings.frequency = number;
      break;
    }
    case kVideoRow:
      if (IsToggleKey(key)) ToggleVideo(app);
      break;
    case kColourRow:
      if (IsToggleKey(key)) ToggleColour(app);
      break;
    case kCalibrationRow: {
      const int number = EnterThreeDigits(app, kCalibrationRow, key, 100, 300, nullptr);
      if (number >= 0) app.settings.calibration = number;
      break;
    }
    default: return key == platform::keys::kEnter;
  }
  return false;
}

void RunScreen(core::App& app, int firstRow) {
  core::ShowPrompt(app, core::Prompt::kSetupKeys);
  int currentRow = firstRow;
  for (;;) {
    core::ClearRows(app, 5, 22);
    ShowHelpLines(app, currentRow);
    ShowSettingLines(app, currentRow);
    const platform::Key key = core::WaitUpperKey(app);
    if (key == platform::keys::kDown) {
      currentRow = RowBelow(currentRow);
      continue;
    }
    if (key == platform::keys::kUp) {
      currentRow = RowAbove(currentRow);
      continue;
    }
    // WaitUpperKey lets a lower-case d count too. D does nothing on the video, colour and
    // calibration rows.
    if (key.Is('D')) {
      if (currentRow == kAcceptRow) ApplyDefaults(app);
      if (currentRow == kSpeedRow || currentRow == kFrequencyRow) PlayDemo(app);
      continue;
    }
    if (HandleRowKey(app, key, currentRow)) return;
  }
}

}  // namespace

// The current row's value is shown in reverse of the scheme's normal colours. Leading blanks are
// cut, so NumberText's sign blank is never printed, and an all-blank value prints nothing.
void ShowSetupField(core::App& app, std::string_view text, int row, int currentRow) {
  if (row == currentRow) {
    if (app.settings.colour == core::ColourMode::kColour) {
      app.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlack);
    } else {
      app.screen.SetColour(platform::Colour::kBlack, platform::Colour::kLightGrey);
    }
  }
  const auto first = text.find_first_not_of(' ');
  app.screen.Print(first == std::string_view::npos ? std::string_view{} : text.substr(first));
  // Restores normal colours so that text printed after the value is not highlighted.
  core::SetNormalColours(app);
}

void ApplyDefaults(core::App& app) {
  app.settings = core::Settings{};
  core::ApplyColourScheme(app, app.settings.colour);
}

// Returns false only when the file is missing. A file that is too large or a read that gives no
// bytes also falls back to defaults but returns true, so the existing file is not overwritten at
// startup.
bool LoadSettings(core::App& app) {
  bool missing = false;
  bool tooLarge = false;
  const auto bytes = core::TrappedRead(app, [&] {
    platform::Result<std::string> read = app.files.ReadFile(kSettingsFileName);
    // A missing file is expected, not a failure: it only means defaults.
    if (read.error == platform::ErrorNumber::kFileNotFound) {
      missing = true;
      read.error = platform::ErrorNumber::kNoError;
    }
    // Over the read cap: said as every service says it, not asked about as
    // an error the user might end the program at.
    if (read.error == platform::ErrorNumber::kOutOfMemory) {
      tooLarge = true;
      read.error = platform::ErrorNumber::kNoError;
    }
    return read;
  });
  if (missing || tooLarge || !bytes.value) {
    ApplyDefaults(app);
    if (tooLarge) core::ShowMessage(app, core::Message::kFileTooLarge);
    return !missing;
  }
  const StoredSettings stored = ParseSettingsFile(*bytes.value);
  app.settings = stored.settings;
  core::ApplyColourScheme(app, app.settings.colour);
  return true;
}

void SaveSettings(core::App& app) {
  // The timing factor is derived from the calibration each time it is saved and is skipped when
  // the file is read back.
  const std::string text = FormatSettingsFile(app.settings, morse::TimingFactor(app.settings.calibration));
  core::Trapped(app, [&] { return app.files.WriteFile(kSettingsFileName, text); });
}

void LoadSettingsAtStartUp(core::App& app) {
  if (!LoadSettings(app)) SaveSettings(app);
}

void TemporarySetupScreen(core::App& app) {
  // Changes made here last only until the settings are next loaded.
  core::ShowBanner(app, "+++++ TEMPORARY SETUP CHANGES +++++", 4);
  RunScreen(app, kSpeedRow);
}

void SetupScreen(core::App& app, SetupEntry entry) {
  // With no settings file the screen is not shown and nothing is saved, though the defaults have
  // been applied.
  if (!LoadSettings(app)) return;
  core::ClearRows(app, 3, 23);
  core::ShowBanner(app, "+++++++ INITIAL SETUP +++++++", 4);
  // The entries' rows follow each other from the speed row down.
  RunScreen(app, kSpeedRow + static_cast<int>(entry));
  SaveSettings(app);
  core::ClearRows(app, 3, 23);
}

}  // namespace setup
