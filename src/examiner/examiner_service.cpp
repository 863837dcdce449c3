// The Examiner menu's dialogs (register, secure, open) and the two password
// checks other services ask for. The lock lives in memory only.

#include <optional>
#include <string>
#include <string_view>

#include "core/screen_layout.h"
#include "core/text.h"
#include "examiner/examiner.h"
#include "examiner/examiner_file.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
#include "ui/entry_field.h"

namespace examiner {
namespace {

// Numbered from 1. The value only picks the title and the branches in MenuDialog.
enum class Dialog { kNewPassword = 1, kSecureSystem = 2, kOpenSystem = 3 };
constexpr int kPasswordLength = 8;

// The default covers kOpenSystem.
std::string_view Title(Dialog dialog) {
  switch (dialog) {
    case Dialog::kNewPassword: return "+++++ Set Password +++++";
    case Dialog::kSecureSystem: return "+++++ Secure the System +++++";
    default: return "+++++ Open the System +++++";
  }
}

void TellAndWait(core::App& app, int row, int col, std::string_view text) {
  core::PrintAt(app, row, col, text);
  app.keyboard.WaitKey();
}

// The masked entry at the cursor; nothing when it was cancelled.
std::optional<std::string> AskPassword(core::App& app) {
  // Masked entry of at most kPasswordLength characters.
  return ui::ReadPassword(app.screen, app.keyboard, app.colours.screenBack, {}, ui::EntryMode::kMasked,
                          kPasswordLength);
}

// The examiner's stored password hash, or nothing when the name is not on
// file; a found name is announced.
std::optional<PasswordHash> Lookup(core::App& app) {
  // The whole file is read on each lookup, so a name registered earlier in the session is found.
  // An unreadable file reads as empty, and then no name is found.
  auto hash = FindExaminer(LoadExaminerFile(app), app.examinerName);
  if (hash) core::PrintAt(app, 16, 10, "Name found on File.");
  return hash;
}

void NameNotRecognized(core::App& app) { TellAndWait(app, 16, 10, "Name not recognized: <ANY_KEY> to exit"); }

void ShowExplanation(core::App& app) {
  core::PrintAt(app, 6, 8, "System SECURED is required for unmonitored tests and for reviewing past");
  core::PrintAt(app, 7, 5, "test results. The Candidate will press <ENTER> to commence, and thereafter");
  core::PrintAt(app, 8, 5, "will be prevented from ANY computer operation except entering and editing");
  core::PrintAt(app, 9, 5, "his/her answers. The Examiner will then have to OPEN the system.");
  core::PrintAt(app, 12, 5, "PASSWORDS: may be any combination of max 8 upper/lower alpha-numerics.");
}

// Whether the dialog may go on past its first screen.
bool LockStateAllows(core::App& app, Dialog dialog) {
  // Opening needs a secured system and securing needs an open one; New Password passes in either
  // state.
  if (dialog == Dialog::kOpenSystem && !app.systemSecured) {
    TellAndWait(app, 6, 10, "System NOT secured: <ANY_KEY> to exit.");
    return false;
  }
  if (dialog == Dialog::kSecureSystem && app.systemSecured) {
    TellAndWait(app, 6, 10, "System ALREADY secured: <ANY_KEY> to exit.");
    return false;
  }
  return true;
}

enum class Answer { kMatch, kWrong, kCancel };

// Asks for the password of a registered examiner, or twice for a new one.
// An empty password is never registered: an empty lock would open to Enter.
Answer AskAndCheck(core::App& app, const std::optional<PasswordHash>& stored, std::string& password) {
  core::PrintAt(app, 17, 19, "Your Password: ");
  const std::optional<std::string> typed = AskPassword(app);
  if (!typed) return Answer::kCancel;
  password = *typed;
  // A registered name gets one entry, checked against its stored hash. A new name must type the
  // password twice.
  if (stored)
    return PasswordMatches(*stored, password, app.passwordHashCost) ? Answer::kMatch : Answer::kWrong;
  core::PrintAt(app, 18, 11, "Confirm your Password: ");
  const std::optional<std::string> confirmation = AskPassword(app);
  if (!confirmation) return Answer::kCancel;
  // Both entries must be equal and non-empty. For example, "abc" then "abd" gives kWrong, and
  // MenuDialog asks again.
  return !password.empty() && SameSecret(password, *confirmation) ? Answer::kMatch : Answer::kWrong;
}

void OfferToSecure(core::App& app, const std::string& password) {
  core::ClearRows(app, 12, 23);
  core::PrintAt(app, 12, 8, "Examiner: after you SECURE the system, you must set up the test to the");
  core::PrintAt(app, 13, 5, "point where 'Notice to Candidate' appears. All system operations are still");
  core::PrintAt(app, 14, 5, "avilable to you now. The Candidate will be 'stuck' in the test until you");
  core::PrintAt(app, 15, 5, "OPEN the system for answers, score, printout etc.");
  core::PrintAt(app, 17, 10, "SECURE the system now? <Y>es_<N>o?");
  // Any key except N secures the system.
  if (core::WaitUpperKey(app).Is('N')) return;
  app.systemSecured = true;
  app.securingPassword = password;
}

void OfferToOpen(core::App& app, const std::string& password) {
  // Only the password that secured the system opens it, even when another registered examiner's
  // password matched.
  if (!SameSecret(password, app.securingPassword)) {
    core::ClearRows(app, 3, 23);
    TellAndWait(app, 6, 10, "THIS Password was not used to SECURE: <ANY_KEY> to exit.");
    return;
  }
  core::ClearRows(app, 12, 23);
  core::PrintAt(app, 12, 10, "Examiner: after you OPEN, the system becomes totally");
  core::PrintAt(app, 13, 10, "available to all users. OPEN now? <Y>es_<N>o?");
  // Only Y opens the system; any other key leaves it secured.
  if (!core::WaitUpperKey(app).Is('Y')) return;
  app.systemSecured = false;
  app.securingPassword.clear();
}

void MenuDialog(core::App& app, Dialog dialog) {
  core::ClearRows(app, 3, 23);
  core::ShowBanner(app, Title(dialog), 4);
  if (!LockStateAllows(app, dialog)) return;
  ShowExplanation(app);
  core::PrintAt(app, 15, 10, "Your (Examiner's) name: ");
  // examinerName set here is what Lookup searches for and what AddExaminerRecord stores; an empty
  // name ends the dialog.
  app.examinerName = platform::LineInput(app.screen, app.keyboard);
  if (app.examinerName.empty()) return;

  std::optional<PasswordHash> stored;
  std::string password;
  // Looks the name up again on every pass and repeats after a wrong answer until a match or a
  // cancel.
  for (;;) {
    stored = Lookup(app);
    // Only "New Password" registers a name; the other dialogs refuse it.
    if (!stored && dialog != Dialog::kNewPassword) {
      NameNotRecognized(app);
      return;
    }
    // A name already registered cannot register again under New Password. After a matching check
    // it reaches OfferToSecure through the last branch.
    if (stored && dialog == Dialog::kNewPassword) {
      app.screen.Print(" Check your Password? <Y>es_<N>o?");
      if (!core::WaitUpperKey(app).Is('Y')) return;
    }
    const Answer answer = AskAndCheck(app, stored, password);
    if (answer == Answer::kCancel) return;
    if (answer == Answer::kMatch) break;
    core::ClearRows(app, 16, 18);
    core::PrintAt(app, 20, 10, "Wrong. Try again, please.");
  }
  // Reachable only from New Password. A failed write is not reported here.
  if (!stored) {
    AddExaminerRecord(app, app.examinerName, password);
  } else if (dialog == Dialog::kOpenSystem) {
    OfferToOpen(app, password);
  } else {
    OfferToSecure(app, password);
  }
}

void RunDialog(core::App& app, Dialog dialog) {
  MenuDialog(app, dialog);
  // Runs after every return from MenuDialog, so the normal colours always come back.
  core::SetNormalColours(app);
}

}  // namespace

void NewPassword(core::App& app) { RunDialog(app, Dialog::kNewPassword); }
void SecureSystem(core::App& app) { RunDialog(app, Dialog::kSecureSystem); }
void OpenSystem(core::App& app) { RunDialog(app, Dialog::kOpenSystem); }

bool UnlockCheck(core::App& app, const std::string& password) {
  // An empty password passes only while securingPassword is empty too.
  if (!SameSecret(password, app.securingPassword)) return false;
  app.systemSecured = false;
  app.securingPassword.clear();
  return true;
}

bool CheckExaminer(core::App& app, const std::string& password) {
  const auto stored = Lookup(app);
  // An unknown name shows its message and waits for a key, then falls through to the failure
  // below.
  if (!stored) NameNotRecognized(app);
  if (stored && !password.empty() && PasswordMatches(*stored, password, app.passwordHashCost)) {
    app.systemSecured = true;
    app.securingPassword = password;
    return true;
  }
  // Any failed check leaves the system open, whatever its state before.
  app.systemSecured = false;
  return false;
}

}  // namespace examiner
