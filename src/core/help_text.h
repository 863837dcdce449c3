#pragma once
#include "core/app.h"

namespace core {

// The sections of the help-text file, numbered as its markers number them:
// a section runs from its marker to the marker of the next number.
enum class HelpSection {
  kCanadianTest = 2,
  kQuickKeys = 4,
  kChangesForThisTest = 5,
  kPracticeFamilies = 6,
  kTypeYourGroup = 8,
  kSingleSymbols = 11,
  kGroupSize = 12,
  kGroupCheck = 13,
  kSpacedGroupCheck = 14,
  kReceivingTests = 15,
  kCalibration = 17,
  kWelcome = 18,
  kGettingStarted = 19,
  kSpeed = 20,
  kFileService = 21,
  kEditor = 22,
  kSetup = 23,
  kTypeAndListen = 24,
  kLearning = 25,
  kCopyingBehind = 26,
  kPlainLanguage = 27,
  kGroupPractice = 28,
  kLongTest = 29,
  kLongTestNotice = 30,
  kTestNotice = 31,
  kRandomGroupTest = 32,
};

// Prints a help section from `row`, one screen row per item; row ends one
// past the last row printed. A missing help-text file prints nothing.
void ShowHelpSection(core::App& app, HelpSection section, int& row);

// Whether there is a help-text file to read: the working folder's, or the
// installed one.
bool HelpFileFound(core::App& app);
// Says, from row, that there is no help text and the folders it was looked
// for in.
void ShowHelpFileMissing(core::App& app, int row);

}  // namespace core
