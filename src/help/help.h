#pragma once
#include "core/app.h"

namespace help {

// The topics of the Help menu, in its order.
enum class Topic {
  kGeneral,
  kLearning,
  kSetup,
  kTypeAndListen,
  kGroupPractice,
  kPlainLanguage,
  kFileService,
  kExams,
};

// A topic's pages, each ending with its message.
void ShowTopic(core::App& app, Topic topic);
// The Help menu's Quit: the thank-you screen, then the program ends
// (throws ProgramExit{0}).
[[noreturn]] void QuitScreen(core::App& app);

}  // namespace help
