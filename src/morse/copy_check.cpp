/*
 * Turns a student's typed copy into symbol characters and back into display form, compares a copy
 * with what was sent, and prints the score lines. NormaliseCopy walks the upper-cased text one
 * candidate at a time through NextCandidate. MapCandidate turns Enter and bracket prosigns into
 * symbols, and IsSymbol checks each candidate against the app's tables. A candidate that fails
 * goes to AskRetype, looping until a valid symbol or the error sign is taken. kBracketForms serves
 * both ProsignSymbol and DisplayForm, so conversion in each direction uses the same pairs.
 */
#include "morse/copy_check.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "core/screen_layout.h"
#include "core/tables.h"
#include "core/text.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"

namespace morse {

namespace {

// Prosigns and the error sign: bracket form and symbol character.
constexpr std::array<std::pair<std::string_view, char>, 8> kBracketForms{{
    {"[AR]", '+'},
    {"[AS]", '$'},
    {"[BT]", '='},
    {"[SOS]", '*'},
    {"[ERR]", '!'},
    {"[SK]", '_'},
    {"[KA]", '%'},
    {"[KN]", '('},
}};

// The next candidate symbol of the typed text, starting at pos (advanced).
std::string NextCandidate(const std::string& text, std::size_t& pos) {
  // A double quote is read as the apostrophe symbol; DisplayForm turns it back into a double
  // quote.
  if (text[pos] == '"') {
    ++pos;
    return "'";
  }
  if (text[pos] != '[') return std::string(1, text[pos++]);
  std::string candidate = "[";
  ++pos;
  // Up to five characters follow the bracket, stopping at ']', which is just enough for "[SOS]". A
  // longer or unclosed form stays as read and fails IsSymbol.
  for (int taken = 0; taken < 5 && pos < text.size(); ++taken) {
    candidate += text[pos++];
    if (candidate.back() == ']') break;
  }
  return candidate;
}

std::string MapCandidate(const std::string& candidate) {
  // A candidate equal to the Enter key's text becomes the error sign.
  if (candidate == platform::keys::kEnter.Text()) return "!";
  const char symbol = ProsignSymbol(candidate);
  return symbol != 0 ? std::string(1, symbol) : candidate;
}

bool IsSymbol(const core::App& app, const std::string& candidate) {
  if (candidate.size() != 1) return false;
  // A space always counts; any other character needs a pattern in the app's tables.
  return candidate[0] == ' ' || !core::FindPattern(app.tables, candidate[0]).empty();
}

// The invalid-symbol dialog: true with the retyped line (one candidate,
// whatever its length), false when the student takes the error symbol.
bool AskRetype(core::App& app, const std::string& candidate, std::string& retyped) {
  core::ClearRows(app, 20, 21);
  app.screen.SetColour(platform::Colour::kWhite, app.colours.screenBack);
  core::PrintAt(app, 20, 10, candidate + " invalid. 'Score' = Wrong [Err] unless you.....");
  core::PrintAt(app, 21, 10, "Press <R> to Retype");
  core::SetNormalColours(app);
  // Any key other than R, in either case, takes the error sign.
  if (!app.keyboard.WaitKey().Upper().Is('R')) {
    core::ClearRows(app, 20, 22);
    return false;
  }
  app.screen.Locate(22, 10);
  std::string line = platform::LineInput(app.screen, app.keyboard, ":-");
  // A retyped prosign without its closing bracket gets one, so "[AR" becomes "[AR]".
  if (!line.empty() && line.front() == '[' && line.back() != ']') line += ']';
  retyped = core::Upper(line);
  core::ClearRows(app, 20, 22);
  return true;
}

}  // namespace

char ProsignSymbol(std::string_view bracketForm) {
  for (const auto& [bracket, symbol] : kBracketForms) {
    if (bracketForm == bracket) return symbol;
  }
  return 0;
}

Copy NormaliseCopy(core::App& app, std::string_view typed) {
  const std::string text = core::Upper(typed);
  std::string converted;
  converted.reserve(text.size());  // rarely longer than what was typed; no doubling of a long text
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::string candidate = NextCandidate(text, pos);
    for (;;) {
      // The retyped line is mapped again, so it may be Enter, Backspace, Esc or a prosign; another
      // invalid candidate asks again.
      candidate = MapCandidate(candidate);
      // Backspace and Esc return at once, dropping everything already converted.
      if (candidate == platform::keys::kBackspace.Text()) return {CopyEnd::kBackspace, candidate};
      if (candidate == platform::keys::kEsc.Text()) return {CopyEnd::kEscape, candidate};
      if (IsSymbol(app, candidate)) {
        converted += candidate;
        break;
      }
      std::string retyped;
      if (!AskRetype(app, candidate, retyped)) {
        // Declining to retype puts the error sign where the candidate was.
        converted += '!';
        break;
      }
      candidate = retyped;
    }
  }
  return {CopyEnd::kConverted, std::move(converted)};
}

std::string DisplayForm(std::string_view symbols) {
  std::string display;
  for (const char raw : symbols) {
    const char c = core::Upper(raw);
    if (c == '\'') {
      display += '"';
      continue;
    }
    bool bracketed = false;
    for (const auto& [bracket, symbol] : kBracketForms) {
      if (c == symbol) {
        display += bracket;
        bracketed = true;
        break;
      }
    }
    if (!bracketed) display += c;
  }
  return display;
}

std::vector<CharacterOutcome> CompareByPosition(std::string_view sent, std::string_view copied) {
  std::vector<CharacterOutcome> outcomes(sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    CharacterOutcome& outcome = outcomes[i];
    outcome.symbol = sent[i];
    // Example: sent "ABC", copied "AX". A is right first time, B has X typed, and C has no answer.
    // Copied characters beyond the sent text are ignored.
    if (i >= copied.size()) continue;
    outcome.typed = std::string(1, copied[i]);
    outcome.firstTry = copied[i] == sent[i];
  }
  return outcomes;
}

void ShowScore(core::App& app, ScoreCounts counts) {
  const int wrong = counts.wrong;
  const int repeats = counts.repeats;
  // Float arithmetic and the tiny stand-in for no right answers are what the
  // score lines have always been computed with.
  float correct = static_cast<float>(counts.correct);
  // Repeats count towards the total, so asking for them lowers the score.
  float total = static_cast<float>(wrong) + correct + static_cast<float>(repeats);
  // Example: correct 7, wrong 2, repeats 1 give total 10 and a score of 70 %. With everything
  // zero, 0.0001 / 0.01 floors to 0 %.
  if (total == 0) total = 0.01f;
  if (correct == 0) correct = 0.000001f;
  core::ClearRows(app, 21, 22);
  const auto whole = [](float value) { return std::floor(static_cast<double>(value)); };
  core::PrintAt(app, 21, 10,
                "Out of" + core::PlainNumber(whole(total)) + "symbols sent," +
                    core::PlainNumber(whole(correct)) + "were correct first time," +
                    core::PlainNumber(wrong) + "were wrong.");
  std::string score = "Score =" + core::PlainNumber(whole(correct * 100 / total)) + "% correct";
  // The repeats clause appears only when repeats were asked for.
  if (repeats != 0) score += ", with" + core::PlainNumber(repeats) + "requests for repeats.";
  core::PrintAt(app, 22, 10, score);
}

}  // namespace morse
