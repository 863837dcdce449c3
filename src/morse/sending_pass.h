#pragma once
#include <functional>
#include <string>

#include "core/app.h"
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
  std::function<void()> end;
};

// One pass over a text in a mode.
PassResult SendMorse(core::App& app, const std::string& text, SendMode mode, const TestSteps& test = {});

}  // namespace morse
