#include "app/program.h"

#include <string>

#include "core/error_trap.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "examiner/examiner.h"
#include "exams/exam_file_service.h"
#include "exams/tests.h"
#include "files/chooser.h"
#include "files/file_services.h"
#include "help/help.h"
#include "platform/errors.h"
#include "practice/practice.h"
#include "setup/setup_screen.h"
#include "ui/menu_bar.h"

namespace trainer {
namespace {

constexpr std::string_view kPostalAddress = "Quorvel Software, 12 Harbour Road, Port Elm";
constexpr std::string_view kContactAddress = "qq0qqq@example.org";

enum Menu { kFiles = 1, kPractice, kTests, kExaminer, kSetup, kHelp, kQuit };

bool DispatchFiles(core::App& app, int item) {
  switch (item) {
    case 1: files::FileListService(app); break;
    case 2: files::FileTypingService(app); break;
    case 3: files::FileViewService(app, files::FileView::kShow); break;
    case 4: files::FileViewService(app, files::FileView::kEdit); break;
    case 5: files::FilePrintService(app); break;
    case 6: practice::FilePractice(app, false); break;
    case 7: files::FileDeleteService(app); break;
    case 8: exams::ExamFileService(app); break;
    case 9: practice::FilePractice(app, true); break;
    case 10: return false;
    default: break;
  }
  return true;
}

void DispatchPractice(core::App& app, int item) {
  switch (item) {
    case 1: practice::RandomPracticeGroups(app); break;
    case 2: practice::TypeAndListen(app); break;
    case 3: practice::FilePractice(app, false); break;
    default: break;
  }
}

void DispatchTests(core::App& app, int item) {
  switch (item) {
    case 1: exams::RunGeneratedTest(app, exams::GeneratedTest::kRandomGroups); break;
    case 2: exams::ExamsFromFiles(app); break;
    case 3: exams::RunGeneratedTest(app, exams::GeneratedTest::kLongRandomGroups); break;
    case 4: exams::RunGeneratedTest(app, exams::GeneratedTest::kCanadianAmateur); break;
    default: break;
  }
}

// A run-time failure thrown from deep inside a service reaches the error
// trap here; whatever it decides, the service is over and the menu returns.
bool DispatchTrapped(core::App& app, int menu, int item) {
  try {
    return Dispatch(app, menu, item);
  } catch (const platform::RuntimeError& error) {
    ErrorTrap(app, error.Number());
    return true;
  }
}

}  // namespace

bool Dispatch(core::App& app, int menu, int item) {
  switch (menu) {
    case kFiles: return DispatchFiles(app, item);
    case kPractice: DispatchPractice(app, item); break;
    case kTests: DispatchTests(app, item); break;
    case kExaminer:
      switch (item) {
        case 1: examiner::NewPassword(app); break;
        case 2: examiner::SecureSystem(app); break;
        case 3: examiner::OpenSystem(app); break;
        default: break;
      }
      break;
    case kSetup:
      if (item >= 1 && item <= 5) setup::SetupScreen(app, static_cast<setup::SetupEntry>(item - 1));
      break;
    case kHelp: help::HelpMenu(app, item); break;
    case kQuit: return item != 1;
    default: break;
  }
  return true;
}

void MainMenuLoop(core::App& app) {
  for (;;) {
    app.screen.ResetPrintArea();
    SetNormalColours(app);
    ClearRows(app, 3, 25);
    ShowPrompt(app, core::Prompt::kMenuKeys);
    if (app.currentMenu == 0) app.currentMenu = 1;
    const ui::MenuStyle style{'^',
                              ui::Shadow::kBlack,
                              {app.colours.menuFore, app.colours.menuBack, app.colours.menuHiFore,
                               app.colours.menuHiBack, app.colours.menuHotFore, app.colours.promptBack}};
    const ui::MenuChoice choice =
        ui::MenuBar(app.screen, app.keyboard, app.sound, app.tables, style, app.currentMenu);
    app.currentMenu = choice.menu;
    app.testText.clear();
    if (!DispatchTrapped(app, choice.menu, choice.entry)) return;
  }
}

void StartUp(core::App& app) {
  // What a crash left half-written never reaches a reader.
  app.files.RemoveStaleTemporaries();
  FillTables(app.tables);
  app.screen.Cls();
  setup::LoadSettingsAtStartUp(app);
  ApplyColourScheme(app, app.settings.colour);
  ShowTitleScreen(app);
  app.screen.SetWidth(80);
  app.screen.ShowCursor(false);
  SetNormalColours(app);
  app.screen.Cls();
  app.screen.ResetPrintArea();
  ShowBanner(app, core::kDefaultBanner, 1);
  ShowPrompt(app, core::Prompt::kNone);
}

void ShowExitScreen(core::App& app) {
  app.screen.SetColour(platform::Colour::kLightGrey, platform::Colour::kBlack);
  app.screen.ResetPrintArea();
  app.screen.Cls();
  PrintAt(app, 10, 16, "");
  PrintAt(app, 11, 16, "   " + std::string(kPostalAddress));
  PrintAt(app, 13, 16, "         E-mail: " + std::string(kContactAddress));
  throw core::ProgramExit{0};
}

void RunProgram(core::App& app) {
  try {
    StartUp(app);
  } catch (const platform::RuntimeError& error) {
    ErrorTrap(app, error.Number());
  }
  MainMenuLoop(app);
  ShowExitScreen(app);
}

}  // namespace trainer
