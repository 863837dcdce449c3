#pragma once
#include <string>

#include "core/app.h"

namespace examiner {

// The Examiner menu's dialogs. The lock they set or clear lives in
// app.systemSecured and app.securingPassword.
void NewPassword(core::App& app);
void SecureSystem(core::App& app);
void OpenSystem(core::App& app);

// Leaving the editor on a secured system: opens it when password is the one
// that secured it. Whether it did.
bool UnlockCheck(core::App& app, const std::string& password);
// Reviewing a result file on an open system: when password is that of the
// examiner named in app.examinerName, secures the system with it. Whether it
// did; an unknown name is reported and waits for a key.
bool CheckExaminer(core::App& app, const std::string& password);

}  // namespace examiner
