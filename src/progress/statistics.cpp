/*
 * Gathers the copying drill's statistics from the store's sessions and symbols tables. The
 * filtered sessions are read first. One pass over their symbol rows then tallies each one-byte
 * symbol in a 256-entry array indexed by its byte, and adds to its session's counts through an
 * id-to-index map. Summarise turns the tallies into the symbol list and the confusions, and the
 * sessions are then summed per day.
 */
#include "progress/statistics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "progress/sqlite.h"

namespace progress {

// Letters rank 0 to 25 and figures 26 to 35. Every other byte gets 64 plus its value, so it falls
// after them and different characters never tie: 'C' is 2, '7' is 33, '/' is 111.
int SymbolRank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (std::isupper(byte) != 0) return byte - 'A';
  if (std::isdigit(byte) != 0) return 26 + byte - '0';
  return 64 + byte;
}

namespace {

struct Tally {
  int sent = 0;
  int correct = 0;
  std::vector<int> responses;
  // Wrong first answers: how many, and the latest row of each.
  std::map<std::string, std::pair<int, std::int64_t>> wrong;
};

// Each term keeps its own parameter number whichever others are present, so BindFilter binds by
// fixed index and the same condition serves both queries; with only a mode set this gives " WHERE
// mode = ?2".
std::string SessionCondition(const Filter& filter) {
  std::string condition;
  const auto add = [&condition](std::string_view term) {
    condition += condition.empty() ? " WHERE " : " AND ";
    condition += term;
  };
  if (!filter.since.empty()) add("started >= ?1");
  if (!filter.mode.empty()) add("mode = ?2");
  if (filter.candidate) add("candidate = ?3 COLLATE NOCASE");
  return condition;
}

void BindFilter(Statement& statement, const Filter& filter) {
  if (!filter.since.empty()) statement.Bind(1, filter.since);
  if (!filter.mode.empty()) statement.Bind(2, filter.mode);
  if (filter.candidate) statement.Bind(3, *filter.candidate);
}

// Rows come in id order; their sent and correct counts start at zero and are filled in by
// ReadStatistics's pass over the symbols.
bool ReadSessions(sqlite3* db, const Filter& filter, Statistics& out) {
  Statement sessions(db, "SELECT id, started, mode, wpm, candidate FROM sessions" + SessionCondition(filter) +
                             " ORDER BY id");
  BindFilter(sessions, filter);
  int code = SQLITE_OK;
  while ((code = sessions.Step()) == SQLITE_ROW) {
    out.sessions.push_back({sessions.Int(0), sessions.Text(1), sessions.Text(2),
                            static_cast<int>(sessions.Int(3)), sessions.Text(4), 0, 0});
  }
  return code == SQLITE_DONE;
}

void Summarise(std::array<Tally, 256>& tallies, Statistics& out) {
  std::vector<std::tuple<int, char, std::string>> confusions;
  for (std::size_t i = 0; i < tallies.size(); ++i) {
    Tally& tally = tallies[i];
    if (tally.sent == 0) continue;
    const char symbol = static_cast<char>(i);
    SymbolSummary summary{symbol, tally.sent, tally.correct, {}, Median(tally.responses)};
    std::pair<int, std::int64_t> best{0, 0};
    // The pairs compare by count and then by latest row id, so of two answers given equally often
    // the more recent wins: 'E' three times up to row 40 loses to 'I' three times up to row 55.
    for (const auto& [answer, counted] : tally.wrong) {
      if (counted > best) {
        best = counted;
        summary.confusedWith = answer;
      }
      out.confusions.push_back({symbol, answer, counted.first});
    }
    out.symbols.push_back(std::move(summary));
  }
  std::sort(out.symbols.begin(), out.symbols.end(), [](const SymbolSummary& a, const SymbolSummary& b) {
    return SymbolRank(a.symbol) < SymbolRank(b.symbol);
  });
  // Stable, so confusions of equal count stay in the order pushed: by the sent symbol's byte, then
  // by answer text.
  std::stable_sort(out.confusions.begin(), out.confusions.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
}

}  // namespace

std::optional<int> Median(std::vector<int>& values) {
  if (values.empty()) return std::nullopt;
  const std::size_t middle = values.size() / 2;
  // After nth_element no value before the middle one is greater, so the largest of them is the
  // lower middle value.
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  const int upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const int lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
  // Summed in 64 bits so two large values cannot overflow; {100, 103} gives (100 + 103 + 1) / 2 =
  // 102.
  return static_cast<int>((static_cast<std::int64_t>(lower) + upper + 1) / 2);
}

bool ReadStatistics(sqlite3* db, const Filter& filter, Statistics& out) {
  out = {};
  if (!ReadSessions(db, filter, out)) return false;
  std::unordered_map<std::int64_t, std::size_t> sessionIndex;
  for (std::size_t i = 0; i < out.sessions.size(); ++i) sessionIndex[out.sessions[i].id] = i;

  // One pass over the symbols, in the order they were recorded.
  const std::string condition = SessionCondition(filter);
  Statement symbols(
      db, "SELECT session, sent, answer, right, response_ms, id FROM symbols" +
              (condition.empty() ? "" : " WHERE session IN (SELECT id FROM sessions" + condition + ")"));
  BindFilter(symbols, filter);
  std::array<Tally, 256> tallies;
  int code = SQLITE_OK;
  while ((code = symbols.Step()) == SQLITE_ROW) {
    const std::string_view sent = symbols.TextView(1);
    // Only rows whose sent text is one byte are counted, both in the tallies and in their
    // session's totals.
    if (sent.size() != 1) continue;
    // Cast to unsigned char so bytes above 127 index 128 to 255 instead of going negative.
    Tally& tally = tallies[static_cast<unsigned char>(sent[0])];
    const bool right = symbols.Int(3) != 0;
    ++tally.sent;
    if (right) ++tally.correct;
    const auto found = sessionIndex.find(symbols.Int(0));
    if (found != sessionIndex.end()) {
      SessionSummary& session = out.sessions[found->second];
      ++session.sent;
      if (right) ++session.correct;
    }
    if (const std::optional<std::int64_t> ms = symbols.OptionalInt(4))
      tally.responses.push_back(static_cast<int>(*ms));
    const std::string_view answer = symbols.TextView(2);
    // An empty answer, or one equal to the sent text, is no confusion, whatever the right column
    // says.
    if (!answer.empty() && answer != sent) {
      auto& [count, latest] = tally.wrong[std::string(answer)];
      ++count;
      latest = std::max(latest, symbols.Int(5));
    }
  }
  // A step error returns false with out half filled.
  if (code != SQLITE_DONE) return false;
  Summarise(tallies, out);
  for (const SessionSummary& session : out.sessions) {
    const std::string day = session.started.substr(0, 10);
    if (out.days.empty() || out.days.back().day != day) out.days.push_back({day, 0, 0});
    out.days.back().sent += session.sent;
    out.days.back().correct += session.correct;
  }
  // Sessions are kept in the order recorded, which a changed clock may not
  // have kept in order of days.
  std::sort(out.days.begin(), out.days.end(),
            [](const DaySummary& a, const DaySummary& b) { return a.day < b.day; });
  std::vector<DaySummary> merged;
  // Sorting made equal days neighbours: days A, B, A become A, A, B and merge into A, B.
  for (const DaySummary& day : out.days) {
    if (!merged.empty() && merged.back().day == day.day) {
      merged.back().sent += day.sent;
      merged.back().correct += day.correct;
    } else {
      merged.push_back(day);
    }
  }
  out.days = std::move(merged);
  return true;
}

}  // namespace progress
