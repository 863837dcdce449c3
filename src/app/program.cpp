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

bool EndLoop(core::App& /*app*/) { return false; }

const std::array kFilesMenu{
    MenuEntry{"^List", Run<files::FileListService>},
    MenuEntry{"^Type new", Run<files::FileTypingService>},
    MenuEntry{"^View contents",
              [](core::App& app) {
                files::FileViewService(app, files::FileView::kShow);
                return true;
              }},
    MenuEntry{"Edi^t contents",
              [](core::App& app) {
                files::FileViewService(app, files::FileView::kEdit);
                return true;
              }},
    MenuEntry{"^Print", Run<files::FilePrintService>},
    MenuEntry{"Pra^ctice",
              [](core::App& app) {
                practice::FilePractice(app, false);
                return true;
              }},
    MenuEntry{"^Delete", Run<files::FileDeleteService>},
    MenuEntry{"^Exam Files", Run<exams::ExamFileService>},
    MenuEntry{"Liste^n",
              [](core::App& app) {
                practice::FilePractice(app, true);
                return true;
              }},
    MenuEntry{"^Quit", EndLoop},
};

const std::array kPracticeMenu{
    MenuEntry{"^Groups", Run<practice::RandomPracticeGroups>},
    MenuEntry{"^Type and listen", Run<practice::TypeAndListen>},
    MenuEntry{"^Plain language",
              [](core::App& app) {
                practice::FilePractice(app, false);
                return true;
              }},
};

template <exams::GeneratedTest kind>
bool RunTest(core::App& app) {
  exams::RunGeneratedTest(app, kind);
  return true;
}

const std::array kTestsMenu{
    MenuEntry{"^Random", RunTest<exams::GeneratedTest::kRandomGroups>},
    MenuEntry{"^File", Run<exams::ExamsFromFiles>},
    MenuEntry{"^Long Blocks", RunTest<exams::GeneratedTest::kLongRandomGroups>},
    MenuEntry{"R. A. ^Canada", RunTest<exams::GeneratedTest::kCanadianAmateur>},
};

const std::array kExaminerMenu{
    MenuEntry{"^New Password", Run<examiner::NewPassword>},
    MenuEntry{"^Secure system", Run<examiner::SecureSystem>},
    MenuEntry{"^Open system", Run<examiner::OpenSystem>},
};

template <setup::SetupEntry entry>
bool RunSetup(core::App& app) {
  setup::SetupScreen(app, entry);
  return true;
}

const std::array kSetupMenu{
    MenuEntry{"^W.P.M.", RunSetup<setup::SetupEntry::kWpm>},
    MenuEntry{"^Tone/Frequency", RunSetup<setup::SetupEntry::kFrequency>},
    MenuEntry{"^Video", RunSetup<setup::SetupEntry::kVideo>},
    MenuEntry{"^Colour ", RunSetup<setup::SetupEntry::kColour>},
    MenuEntry{"Calibrate ^Speed", RunSetup<setup::SetupEntry::kCalibration>},
};

template <help::Topic topic>
bool ShowHelp(core::App& app) {
  help::ShowTopic(app, topic);
  return true;
}

const std::array kHelpMenu{
    MenuEntry{"^General and Getting Started", ShowHelp<help::Topic::kGeneral>},
    MenuEntry{"^Learning - some suggestions", ShowHelp<help::Topic::kLearning>},
    MenuEntry{"^Setup", ShowHelp<help::Topic::kSetup>},
    MenuEntry{"^Type and Listen ", ShowHelp<help::Topic::kTypeAndListen>},
    MenuEntry{"Group ^Practice", ShowHelp<help::Topic::kGroupPractice>},
    MenuEntry{"^QSO's and Plain Language", ShowHelp<help::Topic::kPlainLanguage>},
    MenuEntry{"^File Service", ShowHelp<help::Topic::kFileService>},
    MenuEntry{"^Exams and Tests", ShowHelp<help::Topic::kExams>},
    MenuEntry{"^Quit", [](core::App& app) -> bool { help::QuitScreen(app); }},
};

const std::array kQuitMenu{
    MenuEntry{"^Quit", EndLoop},
    MenuEntry{"^Resume", [](core::App& /*app*/) { return true; }},
};

const std::array kMainMenus{
    MainMenu{"^Files", kFilesMenu}, MainMenu{"^Practice", kPracticeMenu},
    MainMenu{"^Tests", kTestsMenu}, MainMenu{"^Examiner", kExaminerMenu},
    MainMenu{"^Setup", kSetupMenu}, MainMenu{"^Help", kHelpMenu},
    MainMenu{"^Quit", kQuitMenu},
};

// A run-time failure thrown from deep inside a service reaches the error
// trap here; whatever it decides, the service is over and the menu returns.
bool RunTrapped(core::App& app, const MenuEntry& entry) {
  try {
    return entry.service(app);
  } catch (const platform::RuntimeError& error) {
    ErrorTrap(app, error.Number());
    return true;
  }
}

}  // namespace

std::span<const MainMenu> MainMenus() { return kMainMenus; }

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
    const ui::MenuStyle style{'^',
                              ui::Shadow::kBlack,
                              {app.colours.menuFore, app.colours.menuBack, app.colours.menuHiFore,
                               app.colours.menuHiBack, app.colours.menuHotFore, app.colours.promptBack}};
    const std::optional<ui::MenuChoice> choice =
        ui::MenuBar(app.screen, app.keyboard, app.sound, menus, style, current);
    current = choice ? choice->menu : 0;
    if (choice && !RunTrapped(app, kMainMenus[choice->menu].entries[choice->entry])) return;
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
