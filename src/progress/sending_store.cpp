/*
 * Keeps one sending session and its judged symbols in a single transaction, and reads them back as
 * per-session counts and per-character summaries. KeepSendingSession inserts the session row, then
 * InsertSymbols adds each symbol under that session's id. ReadSendingStatistics reads the
 * sessions, only those started at or after since when it is given, then walks their symbol rows.
 * Each row goes into the Tally of its intended character and its session's counts, and Summarise
 * turns the tallies into summaries.
 */
#include "progress/sending_store.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <utility>

#include "progress/sqlite.h"
#include "progress/statistics.h"

namespace progress {
namespace {

// One statement is prepared and bound again for each symbol; the first failing code is returned
// without inserting the rest, and the caller rolls back.
int InsertSymbols(sqlite3* db, std::int64_t session, const std::vector<SentSymbol>& symbols) {
  Statement add(db,
                "INSERT INTO sent_symbols(session, position, intended, keyed, right, dit_ms, dit_mean,"
                " dit_spread, dah_mean, dah_spread, gap_mean, gap_spread, char_gap)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!add.Ok()) return add.PrepareCode();
  for (const SentSymbol& symbol : symbols) {
    add.Bind(1, session).Bind(2, std::int64_t{symbol.position});
    add.Bind(3, std::string_view(&symbol.intended, 1)).BindOrNull(4, symbol.keyed);
    add.Bind(5, std::int64_t{symbol.right ? 1 : 0}).BindRealOrNull(6, symbol.ditMs);
    add.BindRealOrNull(7, symbol.dit.mean).BindRealOrNull(8, symbol.dit.spread);
    add.BindRealOrNull(9, symbol.dah.mean).BindRealOrNull(10, symbol.dah.spread);
    add.BindRealOrNull(11, symbol.gap.mean).BindRealOrNull(12, symbol.gap.spread);
    add.BindRealOrNull(13, symbol.charGap);
    const int code = add.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    add.Reset();
    if (code != SQLITE_OK) return code;
  }
  return SQLITE_OK;
}

// A mean over the values seen, none before the first.
struct Mean {
  double sum = 0;
  int count = 0;
  // Missing values are skipped: 60, none and 64 give a mean of 62 over a count of 2.
  void Add(std::optional<double> value) {
    if (!value) return;
    sum += *value;
    ++count;
  }
  std::optional<double> Value() const {
    return count == 0 ? std::nullopt : std::optional<double>(sum / count);
  }
};

struct Tally {
  int sent = 0;
  int right = 0;
  Mean dit, dah, gap, charGap, spread;
  // What was keyed for each wrong copy, mapped to how often it was keyed and the highest row id
  // among those rows.
  std::map<std::string, std::pair<int, std::int64_t>> wrong;  // how often, and the latest row
};

void Summarise(const std::array<Tally, 256>& tallies, SendingStatistics& out) {
  for (std::size_t i = 0; i < tallies.size(); ++i) {
    const Tally& tally = tallies[i];
    // Characters never sent get no summary.
    if (tally.sent == 0) continue;
    SendingSymbolSummary summary{
        static_cast<char>(i), tally.sent,        tally.right,       {},
        tally.dit.Value(),    tally.dah.Value(), tally.gap.Value(), tally.charGap.Value(),
        tally.spread.Value()};
    // Pairs compare the count first and the row id second: keyed forms at (2, row 17) and (2, row
    // 30) pick the second, the later one. Empty keyed text is never picked, which leaves keyedAs
    // empty.
    std::pair<int, std::int64_t> best{0, 0};
    for (const auto& [keyed, counted] : tally.wrong) {
      if (!keyed.empty() && counted > best) {
        best = counted;
        summary.keyedAs = keyed;
      }
    }
    out.symbols.push_back(std::move(summary));
  }
  // std::sort is not stable, so characters of equal SymbolRank can come in either order.
  std::sort(out.symbols.begin(), out.symbols.end(),
            [](const SendingSymbolSummary& a, const SendingSymbolSummary& b) {
              return SymbolRank(a.symbol) < SymbolRank(b.symbol);
            });
}

}  // namespace

std::optional<std::int64_t> KeepSendingSession(Store& store, const SendingSession& session,
                                               std::string& problem) {
  if (!store.Open(true)) {
    problem = store.Problem();
    return std::nullopt;
  }
  sqlite3* db = store.Connection();
  int code = Exec(db, "BEGIN IMMEDIATE");
  std::int64_t id = 0;
  if (code == SQLITE_OK) {
    Statement add(db,
                  "INSERT INTO send_sessions(started, wpm, keyed_wpm, source, intended, keyed, ended)"
                  " VALUES(?, ?, ?, ?, ?, ?, ?)");
    add.Bind(1, session.started).Bind(2, std::int64_t{session.wpm}).BindRealOrNull(3, session.keyedWpm);
    add.Bind(4, session.source).Bind(5, session.intended).Bind(6, session.keyed).Bind(7, session.ended);
    code = !add.Ok() ? add.PrepareCode() : add.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    // The id is read straight after the session's insert, before the symbol inserts change the
    // last insert rowid; it is the session every symbol row refers to.
    id = sqlite3_last_insert_rowid(db);
  }
  if (code == SQLITE_OK) code = InsertSymbols(db, id, session.symbols);
  if (code == SQLITE_OK) code = Exec(db, "COMMIT");
  if (code == SQLITE_OK) return id;
  // The message is built before ROLLBACK, so sqlite3_errmsg still holds the error of the step that
  // failed.
  problem = "cannot keep the sending session in " + store.Path().string() + ": " + sqlite3_errmsg(db);
  Exec(db, "ROLLBACK");
  return std::nullopt;
}

bool ReadSendingStatistics(sqlite3* db, const std::string& since, SendingStatistics& out) {
  // out is emptied first; on a false return it can hold part of what was read.
  out = {};
  // Both queries use the same ?1, so a single bind of since also covers the subquery.
  const std::string condition = since.empty() ? "" : " WHERE started >= ?1";
  Statement sessions(db, "SELECT id, started, wpm, keyed_wpm, source, ended FROM send_sessions" + condition +
                             " ORDER BY id");
  if (!since.empty()) sessions.Bind(1, since);
  int code = SQLITE_OK;
  std::unordered_map<std::int64_t, std::size_t> index;
  while ((code = sessions.Step()) == SQLITE_ROW) {
    // index maps a session's row id to its place in out.sessions, whose sent and right start at 0
    // and are counted from the symbols below.
    index[sessions.Int(0)] = out.sessions.size();
    out.sessions.push_back({sessions.Int(0), sessions.Text(1), static_cast<int>(sessions.Int(2)),
                            sessions.OptionalReal(3), sessions.Text(4), sessions.Text(5), 0, 0});
  }
  if (code != SQLITE_DONE) return false;

  Statement symbols(
      db,
      "SELECT session, intended, keyed, right, dit_mean, dah_mean, gap_mean, char_gap,"
      " dit_spread, dah_spread, id FROM sent_symbols" +
          (since.empty() ? "" : " WHERE session IN (SELECT id FROM send_sessions" + condition + ")"));
  if (!since.empty()) symbols.Bind(1, since);
  std::array<Tally, 256> tallies;
  while ((code = symbols.Step()) == SQLITE_ROW) {
    const std::string_view intended = symbols.TextView(1);
    // Rows whose intended text is not exactly one character are left out of every count.
    if (intended.size() != 1) continue;
    // The byte is taken as unsigned char so that characters above 127 index 128 to 255 rather than
    // going below zero.
    Tally& tally = tallies[static_cast<unsigned char>(intended[0])];
    const bool right = symbols.Int(3) != 0;
    ++tally.sent;
    if (right) ++tally.right;
    // A symbol whose session was not read still counts for its character.
    if (const auto found = index.find(symbols.Int(0)); found != index.end()) {
      ++out.sessions[found->second].sent;
      if (right) ++out.sessions[found->second].right;
    }
    tally.dit.Add(symbols.OptionalReal(4));
    tally.dah.Add(symbols.OptionalReal(5));
    tally.gap.Add(symbols.OptionalReal(6));
    tally.charGap.Add(symbols.OptionalReal(7));
    // Dit and dah spreads feed one Mean, so the summary's spread pools both.
    tally.spread.Add(symbols.OptionalReal(8));
    tally.spread.Add(symbols.OptionalReal(9));
    const std::string_view keyed = symbols.TextView(2);
    if (!right) {
      // Wrong copies are grouped by what was keyed; the latest row id kept for each breaks ties in
      // Summarise.
      auto& [count, latest] = tally.wrong[keyed.empty() ? std::string() : std::string(keyed)];
      ++count;
      latest = std::max(latest, symbols.Int(10));
    }
  }
  if (code != SQLITE_DONE) return false;
  Summarise(tallies, out);
  return true;
}

}  // namespace progress
