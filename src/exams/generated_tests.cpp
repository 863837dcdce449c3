// The receiving tests whose text the trainer makes up itself: random
// groups, long random blocks and the Canadian amateur style test.

#include <cmath>
#include <optional>
#include <string>

#include "core/help_text.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "exams/test_pass.h"
#include "exams/tests.h"
#include "morse/random_text.h"
#include "platform/keyboard.h"
#include "setup/setup_screen.h"
#include "ui/entry_field.h"

namespace exams {
namespace {

// With six characters per group, a count of 10 groups gives 60 characters of text, the last one a
// space.
constexpr int kGroupLength = 6;  // five symbols and a space
// 100 groups of six give blocks of up to 600 characters, the block size that ComputeScores in
// results.cpp scores by.
constexpr int kLongBlockGroups = 100;
constexpr int kCanadaGroups = 36;
// Introduction sets this speed each time it draws the Canadian introduction, so a speed changed in
// the setup screen is set back to 12 when the loop in RunGeneratedTest comes round again.
constexpr int kCanadaWpm = 12;
// The count field holds three characters; a lower-case exponent ("9e9")
// could otherwise ask for billions of groups.
constexpr int kMaxGroups = 999;
// The symbols of CodeTable rows first..last, in table order.
std::string CodeRows(const core::Tables& tables, int first, int last) {
  std::string symbols;
  for (int row = first; row <= last; ++row)
    symbols.push_back(tables.codeTable[static_cast<std::size_t>(row)].symbol);
  return symbols;
}

// Letters take rows 1 to 26, digits 27 to 36, alphanumeric 1 to 36, and the prosign family 1 to
// 47; a value outside the switch gives an empty string.
std::string FamilySymbols(const core::Tables& tables, Family family) {
  switch (family) {
    case Family::kAlphanumeric: return CodeRows(tables, 1, 36);
    case Family::kLetters: return CodeRows(tables, 1, 26);
    case Family::kDigits: return CodeRows(tables, 27, 36);
    case Family::kWithProsigns: return CodeRows(tables, 1, 47);
  }
  return "";
}

// Whole copies of the family, so every symbol is equally likely, until the
// pool is longer than the text needs; drawn, then a space every sixth place.
std::string DrawGroups(platform::Random& random, const std::string& family, int count) {
  const std::size_t length = static_cast<std::size_t>(count) * kGroupLength;
  std::string pool;
  while (pool.size() <= length) pool += family;
  std::string drawn = morse::RandomDraw(random, pool);
  // Indexes 5, 11, 17 and so on become spaces, so each group is five symbols and a space and the
  // text ends in a space.
  for (std::size_t i = kGroupLength; i <= drawn.size(); i += kGroupLength) drawn[i - 1] = ' ';
  // The cut keeps the text at count times six characters, dropping the pool's surplus.
  return drawn.substr(0, length);
}

// Shows the kind's introduction; returns the row of its settings line.
int Introduction(core::App& app, GeneratedTest kind, bool restarted) {
  int row = 6;
  switch (kind) {
    case GeneratedTest::kRandomGroups:
      core::ShowBanner(app, "+++++++ RANDOM GROUP CODE TEST +++++++", 4);
      core::ShowHelpSection(app, core::HelpSection::kRandomGroupTest, row);
      return 15;
    case GeneratedTest::kLongRandomGroups:
      core::ShowBanner(app, "+++++++ LONG RANDOM GROUP CODE TEST +++++++", 4);
      // After a return from the setup screen, the long test skips its help page and key wait and
      // puts the settings line straight at row 6.
      if (!restarted) {
        core::ShowHelpSection(app, core::HelpSection::kLongTest, row);
        core::ShowMessage(app, core::Message::kPressAnyKey);
        core::ClearRows(app, 5, 23);
      }
      return 6;
    // This branch is reached only for the Canadian kind, because RunGeneratedTest returns earlier
    // for kinds outside the range.
    default:
      core::ShowBanner(app, "+++++++ CANADIAN AMATEUR RANDOM GROUP CODE TEST +++++++", 4);
      app.settings.wpm = kCanadaWpm;
      core::ShowHelpSection(app, core::HelpSection::kCanadianTest, row);
      return 15;
  }
}

void ShowSettingsLine(core::App& app, int row) {
  core::PrintAt(app, row, 20,
                "WPM = " + core::PlainNumber(app.settings.wpm) +
                    " : Tone = " + core::PlainNumber(app.settings.frequency) +
                    " : Video = " + core::VideoText(app.settings.codeBars));
}

enum class Choice { kChange, kLeave, kGo };

// The key is upper-cased, so 'y' also opens the changes. Esc leaves the test, and every other key
// starts it.
Choice AskForChanges(core::App& app) {
  int row = 20;
  core::ShowHelpSection(app, core::HelpSection::kChangesForThisTest, row);
  core::ShowPrompt(app, core::Prompt::kMakeChanges);
  const platform::Key key = core::WaitUpperKey(app);
  if (key.Is('Y')) return Choice::kChange;
  if (key == platform::keys::kEsc) return Choice::kLeave;
  return Choice::kGo;
}

// The name typed; nothing on Esc.
std::optional<std::string> AskName(core::App& app) {
  core::PrintAt(app, 18, 6, "Candidate's Name: ");
  return ui::ReadPassword(app.screen, app.keyboard, app.colours.screenBack, {}, ui::EntryMode::kMixed, 30);
}

// The name given; empty when the candidate confirmed giving none.
std::string ReadCandidateName(core::App& app) {
  core::ClearRows(app, 20, 21);
  std::optional<std::string> name = AskName(app);
  // An empty entry shows the confirm line and asks again. Only Esc ends the loop with no name, and
  // that becomes the empty string.
  while (name && name->empty()) {
    core::PrintAt(app, 19, 6, "Confirm NO Name by pressing <ESC>");
    name = AskName(app);
  }
  if (!name) core::ClearRows(app, 18, 19);
  core::ClearRows(app, 18, 21);
  return name.value_or("");
}

Family AskFamily(core::App& app) {
  for (;;) {
    core::PrintAt(app, 18, 6, "<A>lphanumeric, <O>nly alpha, <N>umeric only, or <I>nclude pro-signs?");
    core::PrintAt(app, 19, 6, "<A>, <O>, <N> or <I>? ");
    const platform::Key key = core::WaitUpperKey(app);
    // Keys that are not ordinary characters, and letters other than the four offered, give no
    // family, so the question is simply asked again.
    const std::optional<Family> family = key.IsOrdinary() ? FamilyOfLetter(key.Char()) : std::nullopt;
    if (family) {
      core::ClearRows(app, 18, 20);
      return *family;
    }
  }
}

int AskCount(core::App& app) {
  for (;;) {
    core::PrintAt(app, 18, 6, "How many groups/words (5 symbols + 1 space each)? ");
    const std::optional<std::string> typed =
        ui::ReadPassword(app.screen, app.keyboard, app.colours.screenBack, {}, ui::EntryMode::kNumbers, 3);
    // Esc counts as 0, and the typed value is rounded, so only counts from 1 to 999 leave the
    // loop.
    const double value = typed ? std::nearbyint(core::Val(*typed)) : 0;
    if (value >= 1 && value <= kMaxGroups) return static_cast<int>(value);
  }
}

void SendTest(core::App& app, TestPaper& paper, morse::SendMode mode) {
  core::ClearRows(app, 5, 23);
  RunTestPass(app, paper, mode);
}

void RunGroupTest(core::App& app, GeneratedTest kind, TestPaper& paper) {
  core::SetNormalColours(app);
  // The Canadian test keeps these defaults of 36 groups drawn from all 47 code-table rows; only
  // the random group test asks for a family and a count.
  Family family = Family::kWithProsigns;
  int count = kCanadaGroups;
  if (kind == GeneratedTest::kRandomGroups) {
    family = AskFamily(app);
    count = AskCount(app);
  }
  paper.text = GroupTestText(app, family, count);
  core::ClearRows(app, 18, 19);
  SendTest(app, paper, morse::SendMode::kTest);
}

void RunLongTest(core::App& app, TestPaper& paper) {
  // The stand-by line stays up while the six blocks are drawn.
  core::PrintAt(app, 12, 31, "Please stand by . .");
  paper.text = LongTestText(app);
  SendTest(app, paper, morse::SendMode::kLongTest);
}

}  // namespace

// The key is compared with each Family's underlying character value, so the match is exact and
// case matters to a caller that does not upper-case first.
std::optional<Family> FamilyOfLetter(char letter) {
  for (const Family family :
       {Family::kAlphanumeric, Family::kLetters, Family::kDigits, Family::kWithProsigns}) {
    if (letter == static_cast<char>(family)) return family;
  }
  return std::nullopt;
}

// A count below 1 gives empty text instead of a draw.
std::string GroupTestText(const core::Tables& tables, platform::Random& random, Family family, int count) {
  if (count < 1) return "";
  return DrawGroups(random, FamilySymbols(tables, family), count);
}

std::string LongTestText(core::App& app) {
  const std::string letters = FamilySymbols(app.tables, Family::kLetters);
  const std::string digits = FamilySymbols(app.tables, Family::kDigits);
  std::string text;
  // Letters and digits alternate, so blocks 1, 3 and 5 hold letters and blocks 2, 4 and 6 digits.
  // At full length this is 3,600 characters, which is above the 3,500 limit, so the long test is
  // scored block by block.
  for (int pair = 0; pair < 3; ++pair) {
    text += DrawGroups(app.random, letters, kLongBlockGroups);
    text += DrawGroups(app.random, digits, kLongBlockGroups);
  }
  return text;
}

void RunGeneratedTest(core::App& app, GeneratedTest kind) {
  TestPaper paper;
  RunGeneratedTest(app, kind, paper);
}

void RunGeneratedTest(core::App& app, GeneratedTest kind, TestPaper& paper) {
  // The paper is emptied first, so an early return never leaves an earlier test's text or
  // candidate in it.
  paper = TestPaper{};
  // Kinds are checked by their order in the enum; a kind outside that range only clears the
  // screen.
  if (kind < GeneratedTest::kRandomGroups || kind > GeneratedTest::kCanadianAmateur) {
    core::ClearRows(app, 3, 23);
    return;
  }
  // Each generated test starts with the code bars off; the setup screen can turn them on again
  // before the test starts.
  app.settings.codeBars = false;
  core::ClearRows(app, 3, 4);
  bool restarted = false;
  // The introduction is drawn again after each visit to the setup screen. The loop ends when a key
  // other than 'Y' or Esc is pressed, or when Esc leaves the test with the paper still empty.
  for (;;) {
    core::ClearRows(app, 5, 23);
    ShowSettingsLine(app, Introduction(app, kind, restarted));
    const Choice choice = AskForChanges(app);
    if (choice == Choice::kLeave) {
      core::ClearRows(app, 3, 23);
      return;
    }
    if (choice == Choice::kGo) break;
    setup::TemporarySetupScreen(app);
    restarted = true;
    core::ClearRows(app, 5, 21);
  }
  // The name is kept both on the paper and in the app for later use.
  paper.candidate = ReadCandidateName(app);
  app.candidateName = paper.candidate;
  if (kind == GeneratedTest::kLongRandomGroups) {
    RunLongTest(app, paper);
  } else {
    RunGroupTest(app, kind, paper);
  }
  core::ClearRows(app, 3, 23);
}

}  // namespace exams
