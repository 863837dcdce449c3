/*
 * Lesson arithmetic over kKochOrder. Lesson N covers the first N + 1 symbols, LessonShares weights
 * them for KochGroups' draws, and SessionGroups sizes a session from the PARIS timing.
 * SymbolFromDisplay accepts a one-character form only when SymbolDisplay gives that same form
 * back.
 */
#include "learning/koch.h"

#include <algorithm>
#include <cmath>

#include "core/tables.h"
#include "morse/copy_check.h"

namespace learning {

int ClampLesson(int lesson) { return std::clamp(lesson, kFirstLesson, kLastLesson); }

std::string_view LessonSymbols(int lesson) { return kKochOrder.substr(0, ClampLesson(lesson) + 1); }

char NewestSymbol(int lesson) { return kKochOrder[ClampLesson(lesson)]; }

std::optional<int> LessonOf(char symbol) {
  const std::size_t at = kKochOrder.find(symbol);
  if (at == std::string_view::npos) return std::nullopt;
  // K sits at index 0 but belongs to lesson 1, which teaches both K and M.
  return std::max(kFirstLesson, static_cast<int>(at));
}

std::vector<double> LessonShares(int lesson) {
  const std::size_t count = LessonSymbols(lesson).size();
  const double n = static_cast<double>(count);
  if (ClampLesson(lesson) == kFirstLesson) return std::vector<double>(count, 1 / n);
  // Twice an older symbol's weight is 2 / (n + 1) of the draws.
  const double newest = std::max(2 / (n + 1), 0.2);
  std::vector<double> shares(count, (1 - newest) / (n - 1));
  shares.back() = newest;
  return shares;
}

std::string SymbolDisplay(char symbol) { return morse::DisplayForm(std::string(1, symbol)); }

std::optional<char> SymbolFromDisplay(std::string_view display) {
  // Filled on the first call and kept for later ones.
  static const core::Tables tables = core::FilledTables();
  std::string upper(display);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The form " is taken as the symbol character ' before the length checks below.
  if (upper == "\"") return '\'';
  // A form longer than one character can only be a prosign; ProsignSymbol returns 0 for none.
  if (upper.size() > 1) {
    const char prosign = morse::ProsignSymbol(upper);
    if (prosign == 0) return std::nullopt;
    return prosign;
  }
  if (upper.size() != 1 || core::FindPattern(tables, upper[0]).empty()) return std::nullopt;
  // A prosign's own symbol character is no display form: "+" shows as "[AR]".
  if (SymbolDisplay(upper[0]) != upper) return std::nullopt;
  return upper[0];
}

std::vector<std::string> KochGroups(int lesson, int count, SeededRandom& random) {
  const std::string_view symbols = LessonSymbols(lesson);
  const std::vector<double> shares = LessonShares(lesson);
  count = std::clamp(count, 0, kMostGroups);
  std::vector<std::string> groups;
  groups.reserve(static_cast<std::size_t>(count));
  for (int g = 0; g < count; ++g) {
    std::string group;
    // Each symbol is its own weighted draw; the index Weighted returns picks from symbols, which
    // lines up with shares.
    for (int i = 0; i < kGroupSize; ++i) group += symbols[random.Weighted(shares)];
    groups.push_back(std::move(group));
  }
  return groups;
}

int SessionGroups(double minutes, const ParisTiming& timing) {
  // Written as a negated comparison so a NaN also falls to the shortest session.
  const double clamped =
      !(minutes >= kShortestSession) ? kShortestSession : std::min(minutes, kLongestSession);
  // A hair of slack so that 2 minutes at 20 wpm are 40 groups, not 39.99.
  const double groups = std::floor(clamped * 60000 / StandardWordMs(timing) + 1e-9);
  // A slow timing could give 0 groups even for the clamped minutes, hence the floor of one.
  return std::max(1, static_cast<int>(groups));
}

}  // namespace learning
