/*
 * Defines the trainer's menu tables and the loops that run them. Each entry pairs a label with a
 * service of one shared signature, which the Run and RunWith templates build from plain service
 * functions. RunProgram runs start-up, where a run-time failure goes to the error trap.
 * MainMenuLoop then shows the bar built from the same tables and runs each chosen entry through
 * RunTrapped until a service returns false, and ShowExitScreen ends by throwing ProgramExit.
 * RunLearnProgram repeats a shorter start-up and retries learn's loop after each trapped failure,
 * then throws its status as ProgramExit.
 */
#include "app/program.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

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

// A service that always leaves the menu loop running.
template <void (*service)(core::App&)>
bool Run(core::App& app) {
  service(app);
  return true;
}

// A service called with an argument the menu entry fixes.
template <auto arg, void (*service)(core::App&, decltype(arg))>
bool RunWith(core::App& app) {
  // arg is a template parameter, so each entry gets its own instantiation and needs no stored
  // state; a capturing lambda could not convert to the Service function pointer.
  service(app, arg);
  return true;
}

// Returning false ends MainMenuLoop, and then the exit screen follows; the Files and Quit menus
// use this for their Quit entries.
bool EndLoop(core::App& /*app*/) { return false; }

// Pra^ctice and Liste^n both open FilePractice and differ only in the flag that RunWith passes.
const std::array kFilesMenu{
    MenuEntry{"^List", Run<files::FileListService>},
    MenuEntry{"^Type new", Run<files::FileTypingService>},
    MenuEntry{"^View contents", RunWith<files::FileView::kShow, files::FileViewService>},
    MenuEntry{"Edi^t contents", RunWith<files::FileView::kEdit, files::FileViewService>},
    MenuEntry{"^Print", Run<files::FilePrintService>},
    MenuEntry{"Pra^ctice", RunWith<false, practice::FilePractice>},
    MenuEntry{"^Delete", Run<files::FileDeleteService>},
    MenuEntry{"^Exam Files", Run<exams::ExamFileService>},
    MenuEntry{"Liste^n", RunWith<true, practice::FilePractice>},
    MenuEntry{"^Quit", EndLoop},
};

// Plain language reaches the same FilePractice(false) service as Pra^ctice in the Files menu.
const std::array kPracticeMenu{
    MenuEntry{"^Groups", Run<practice::RandomPracticeGroups>},
    MenuEntry{"^Type and listen", Run<practice::TypeAndListen>},
    MenuEntry{"^Plain language", RunWith<false, practice::FilePractice>},
};

// Three of the four tests share RunGeneratedTest and are told apart by the GeneratedTest value.
const std::array kTestsMenu{
    MenuEntry{"^Random", RunWith<exams::GeneratedTest::kRandomGroups, exams::RunGeneratedTest>},
    MenuEntry{"^File", Run<exams::ExamsFromFiles>},
    MenuEntry{"^Long Blocks", RunWith<exams::GeneratedTest::kLongRandomGroups, exams::RunGeneratedTest>},
    MenuEntry{"R. A. ^Canada", RunWith<exams::GeneratedTest::kCanadianAmateur, exams::RunGeneratedTest>},
};

const std::array kExaminerMenu{
    MenuEntry{"^New Password", Run<examiner::NewPassword>},
    MenuEntry{"^Secure system", Run<examiner::SecureSystem>},
    MenuEntry{"^Open system", Run<examiner::OpenSystem>},
};

const std::array kSetupMenu{
    MenuEntry{"^W.P.M.", RunWith<setup::SetupEntry::kWpm, setup::SetupScreen>},
    MenuEntry{"^Tone/Frequency", RunWith<setup::SetupEntry::kFrequency, setup::SetupScreen>},
    MenuEntry{"^Video", RunWith<setup::SetupEntry::kVideo, setup::SetupScreen>},
    MenuEntry{"^Colour ", RunWith<setup::SetupEntry::kColour, setup::SetupScreen>},
    MenuEntry{"Calibrate ^Speed", RunWith<setup::SetupEntry::kCalibration, setup::SetupScreen>},
};

const std::array kHelpMenu{
    MenuEntry{"^General and Getting Started", RunWith<help::Topic::kGeneral, help::ShowTopic>},
    MenuEntry{"^Learning - some suggestions", RunWith<help::Topic::kLearning, help::ShowTopic>},
    MenuEntry{"^Setup", RunWith<help::Topic::kSetup, help::ShowTopic>},
    MenuEntry{"^Type and Listen ", RunWith<help::Topic::kTypeAndListen, help::ShowTopic>},
    MenuEntry{"Group ^Practice", RunWith<help::Topic::kGroupPractice, help::ShowTopic>},
    MenuEntry{"^QSO's and Plain Language", RunWith<help::Topic::kPlainLanguage, help::ShowTopic>},
    MenuEntry{"^File Service", RunWith<help::Topic::kFileService, help::ShowTopic>},
    MenuEntry{"^Exams and Tests", RunWith<help::Topic::kExams, help::ShowTopic>},
    MenuEntry{"^Quit", [](core::App& app) -> bool { help::QuitScreen(app); }},
};

// Resume returns true, so the loop goes round and the bar is shown again.
const std::array kQuitMenu{
    MenuEntry{"^Quit", EndLoop},
    MenuEntry{"^Resume", [](core::App& /*app*/) { return true; }},
};

// The order here is the order on the bar; MainMenuLoop uses a choice's menu and entry numbers as
// indexes straight into these arrays.
const std::array kMainMenus{
    MainMenu{"^Files", kFilesMenu}, MainMenu{"^Practice", kPracticeMenu},
    MainMenu{"^Tests", kTestsMenu}, MainMenu{"^Examiner", kExaminerMenu},
    MainMenu{"^Setup", kSetupMenu}, MainMenu{"^Help", kHelpMenu},
    MainMenu{"^Quit", kQuitMenu},
};

// A run-time failure thrown from deep inside a service reaches the error
// trap here; whatever it decides, the service is over and the menu returns.
bool RunTrapped(core::App& app, const MenuEntry& entry) {
  // Only platform::RuntimeError is caught, so anything else thrown passes up out of the loop. A
  // trapped failure counts as true, so it never ends the loop.
  try {
    return entry.service(app);
  } catch (const platform::RuntimeError& error) {
    ErrorTrap(app, error.Number());
    return true;
  }
}

}  // namespace

std::span<const MainMenu> MainMenus() { return kMainMenus; }

// The bar's labels come from the same tables as the services, so they stay in step. The '^'
// markers are kept for ui::MenuBar.
std::vector<ui::Menu> BarMenus() {
  std::vector<ui::Menu> menus;
  for (const MainMenu& menu : kMainMenus) {
    ui::Menu& shown = menus.emplace_back(ui::Menu{menu.title, {}});
    for (const MenuEntry& entry : menu.entries) shown.labels.push_back(entry.label);
  }
  return menus;
}

void MainMenuLoop(core::App& app) {
  const std::vector<ui::Menu> menus = BarMenus();
  // The bar opens on the title of the last entry chosen; after Esc, on Files.
  std::size_t current = 0;
  for (;;) {
    app.screen.ResetPrintArea();
    SetNormalColours(app);
    ClearRows(app, 3, 25);
    ShowPrompt(app, core::Prompt::kMenuKeys);
    const std::optional<ui::MenuChoice> choice =
        ui::MenuBar(app.screen, app.keyboard, app.sound, menus, ui::TrainerMenuStyle(app), current);
    // For example, after Setup > Video runs, current is 4 and the bar reopens on Setup.
    current = choice ? choice->menu : 0;
    if (choice && !RunTrapped(app, kMainMenus[choice->menu].entries[choice->entry])) return;
  }
}

void StartUp(core::App& app) {
  // What a crash left half-written never reaches a reader.
  app.files.RemoveStaleTemporaries();
  FillTables(app.tables);
  app.screen.Cls();
  // Settings are loaded first because the next line applies app.settings.colour.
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
  // The exit happens by throwing rather than returning, which carries status 0 to RunOnTerminal's
  // catch and is why the header marks this noreturn.
  throw core::ProgramExit{0};
}

void RunLearnProgram(core::App& app, progress::Store& store, const learn::LearnOptions& options) {
  // This is StartUp without the title screen, banner and prompt; a failure here is trapped and
  // learn still starts.
  try {
    app.files.RemoveStaleTemporaries();
    FillTables(app.tables);
    setup::LoadSettingsAtStartUp(app);
    ApplyColourScheme(app, app.settings.colour);
    app.screen.SetWidth(80);
    app.screen.ShowCursor(false);
    SetNormalColours(app);
    app.screen.Cls();
    app.screen.ResetPrintArea();
  } catch (const platform::RuntimeError& error) {
    ErrorTrap(app, error.Number());
  }
  int code = 0;
  // Each trapped failure restarts RunLearn from the top with the same options; only a normal
  // return leaves the loop.
  for (;;) {
    try {
      code = learn::RunLearn(app, store, options);
      break;
    } catch (const platform::RuntimeError& error) {
      // As in the trainer: the service is over, the menu comes back.
      ErrorTrap(app, error.Number());
    }
  }
  throw core::ProgramExit{code};
}

void RunProgram(core::App& app) {
  try {
    // A failure during start-up is trapped and the menu loop still runs.
    StartUp(app);
  } catch (const platform::RuntimeError& error) {
    ErrorTrap(app, error.Number());
  }
  MainMenuLoop(app);
  ShowExitScreen(app);
}

}  // namespace trainer
