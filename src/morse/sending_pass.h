#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"
#include "morse/copy_check.h"
#include "morse/sender.h"

namespace morse {

enum class PassResult {
  kFinished,  // the whole text was sent and handled; a test reached its results
  kStopped,   // the student stopped the pass, or left a test before it began
};

// What a test adds before the first character and after the last one. The
// test modes run the steps they are given; tests live above this layer.
struct TestSteps {
  // May change the pass timing; false when the candidate left before sending.
  std::function<bool(PassTiming& timing)> begin;
  // Given the copy typed while the text sounded; leaves the finished answer in it.
  std::function<void(std::string& copy)> end;
};

struct PassOptions {
  SendMode mode = SendMode::kSendOnly;
  PassTiming timing;
  bool codeBars = false;         // bars for the elements instead of keys taken as copy
  bool listeningToFile = false;  // a listening pass over a file says how to abort it
  TestSteps test;                // run in the test modes
};

// The options for a pass in a mode at the speed and display the settings give.
PassOptions PassOptionsFor(const core::App& app, SendMode mode);

struct PassReport {
  PassResult ended = PassResult::kFinished;
  ScoreCounts counts;  // what a checked pass scored
  // One per character sent and done with, in order: the character a pass was
  // stopped on, and those after it, are not among them.
  std::vector<CharacterOutcome> outcomes;
  // The character a checked pass was stopped on, when its first answer had
  // been given (a wrong one): judged, though never done with.
  std::optional<CharacterOutcome> stoppedAnswered;
  // The keys taken as copy while the text sounded; in a test, the answer as
  // its end left it.
  std::string copy;
};

// The outcomes of every character judged: those done with and the one the
// pass was stopped on once answered.
std::vector<CharacterOutcome> JudgedOutcomes(const PassReport& report);

// One pass over a text.
PassReport SendMorse(core::App& app, const std::string& text, const PassOptions& options);

}  // namespace morse
