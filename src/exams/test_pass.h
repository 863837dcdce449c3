#pragma once
// What a test adds to a sending pass, and the whole test pass.

#include <string>

#include "core/app.h"
#include "exams/test_paper.h"
#include "morse/sending_pass.h"
#include "ui/editor.h"

namespace exams {

struct TestPassState {
  double startSeconds = 0;  // monotonic clock when sending began
};

// Instructions, Auto Speed, the start confirmation and the typing area.
// Auto Speed may stretch the pass's `timing`, for this pass only. False when
// the candidate left at the confirmation (nothing is sent).
bool BeginTestPass(core::App& app, const std::string& text, morse::SendMode mode, TestPassState& state,
                   morse::PassTiming& timing);
// Finish typing, clean-up, editor, result file, results. The answer comes
// in as typed while the text sounded and is left as the results show it; the
// paper takes the result file's name, and the candidate's name as the file
// has it.
void EndTestPass(core::App& app, TestPaper& paper, TestPassState& state, std::string& answer);
// A whole test: the paper's text sent in a test mode between the start and
// the end; the report's copy is the candidate's answer.
morse::PassReport RunTestPass(core::App& app, TestPaper& paper, morse::SendMode mode);
// The editor's hooks for a test answer: the examiner's unlock, and the save
// as a result file with what is known before the pass completes it.
ui::EditorHooks AnswerEditorHooks(core::App& app, const std::string& candidate);
// Backspaces delete the character before them; blanks at line starts, before
// line breaks and in runs shrink away.
void CleanTypedCopy(std::string& text);

}  // namespace exams
