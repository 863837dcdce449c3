/*
 * Shows the student's progress on pages read from the store once. ReadData gathers the symbol
 * statistics, the ten best ladder runs and the Koch lesson history, noting any read problem.
 * PagesOf fixes the page list from that data: as many symbol pages as 32 symbols per page need (at
 * least one), then the confusions with a day chart, then lessons beside the ladder. ShowProgress
 * redraws the current page after each key. Page Down/Up and the arrow keys move one page, Home and
 * End jump, and Esc leaves. Accuracy bands pick each symbol's mark and colours and each day bar's
 * colour.
 */
#include "learn/progress_screen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "morse/copy_check.h"
#include "platform/keyboard.h"
#include "progress/ladder_scores.h"
#include "progress/lesson_history.h"
#include "progress/statistics.h"

namespace learn {
namespace {

using platform::Colour;

// Code page 437.
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kLowerHalf = static_cast<char>(220);
constexpr char kVertical = static_cast<char>(179);
constexpr char kCorner = static_cast<char>(192);
constexpr char kHorizontal = static_cast<char>(196);

// ---- what the store holds ---------------------------------------------

struct ProgressData {
  // Set when the store cannot be opened, or when the statistics or ladder runs cannot be read. The
  // lesson history keeps its own state in lessonState.
  std::string problem;  // why the store could not be read; empty when it could
  progress::Statistics stats;
  std::vector<progress::LadderRun> ladder;
  progress::LessonHistory lessonState = progress::LessonHistory::kNotKept;
  std::vector<progress::LessonSummary> lessons;
};

// A failed open returns at once with the store's problem, which is empty when there is no file
// yet. The lesson history is read even when the statistics failed, and reports its own state.
ProgressData ReadData(progress::Store& store) {
  ProgressData data;
  // No file yet is an empty store, not a problem.
  if (!store.Open(false)) {
    data.problem = store.Problem();
    return data;
  }
  sqlite3* db = store.Connection();
  // The message names the store's path and the SQLite error.
  if (!progress::ReadStatistics(db, {}, data.stats) || !progress::ReadBestLadderRuns(db, 10, data.ladder)) {
    data.problem = std::string("cannot read ") + store.Path().string() + ": " + sqlite3_errmsg(db);
  }
  data.lessonState = progress::ReadLessonHistory(db, data.lessons);
  return data;
}

// ---- accuracy bands -----------------------------------------------------

enum class Band { kPoor, kWeak, kFair, kGood };

// The percent is truncated, so 179 of 200 (89.5) is fair and 180 of 200 is good. The 64-bit
// product keeps correct * 100 from overflowing an int, and zero sent counts as poor.
Band BandOf(int sent, int correct) {
  const std::int64_t percent = sent > 0 ? std::int64_t{correct} * 100 / sent : 0;
  if (percent >= 90) return Band::kGood;
  if (percent >= 80) return Band::kFair;
  if (percent >= 60) return Band::kWeak;
  return Band::kPoor;
}

struct BandLook {
  char mark;  // a shade: the darker, the more practice the symbol needs
  Colour fore;
  Colour back;
  std::string_view label;
};

// Indexed by Band's value, so the order here must follow the enum from poor to good.
constexpr std::array<BandLook, 4> kBandLooks{{
    {static_cast<char>(219), Colour::kWhite, Colour::kRed, "under 60%"},
    {static_cast<char>(178), Colour::kBlack, Colour::kBrown, "60-79%"},
    {static_cast<char>(177), Colour::kBlack, Colour::kCyan, "80-89%"},
    {static_cast<char>(176), Colour::kBlack, Colour::kGreen, "90% and over"},
}};

const BandLook& LookOf(Band band) { return kBandLooks.at(static_cast<std::size_t>(band)); }

// In black and white every band is the normal colours: the mark tells them apart.
void SetBandColours(core::App& app, Band band) {
  if (app.settings.colour == core::ColourMode::kBlackAndWhite) {
    core::SetNormalColours(app);
    return;
  }
  app.screen.SetColour(LookOf(band).fore, LookOf(band).back);
}

// A bar of the chart: the band's colour on the screen's background.
void SetBarColours(core::App& app, Band band) {
  static constexpr std::array<Colour, 4> kBarFore{Colour::kLightRed, Colour::kYellow, Colour::kLightCyan,
                                                  Colour::kLightGreen};
  const bool colour = app.settings.colour == core::ColourMode::kColour;
  app.screen.SetColour(colour ? kBarFore.at(static_cast<std::size_t>(band)) : Colour::kLightGrey,
                       app.colours.screenBack);
}

// Truncating percent: 2 of 3 gives 66; zero sent gives 0.
int Percent(int sent, int correct) {
  return sent > 0 ? static_cast<int>(std::int64_t{correct} * 100 / sent) : 0;
}

// snprintf cuts the text at 127 characters and always ends it with a terminator.
std::string Formatted(const char* format, auto... values) {
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), format, values...);
  return text.data();
}

// ---- pages ----------------------------------------------------------------

enum class PageKind { kSymbols, kConfusionsAndDays, kLessonsAndLadder };

struct Page {
  PageKind kind;
  std::size_t firstSymbol = 0;
};

// 16 rows in each of two columns give 32 symbols per page.
constexpr std::size_t kSymbolRows = 16;  // rows 7 to 22
constexpr std::size_t kSymbolsPerPage = 2 * kSymbolRows;
constexpr std::array<int, 2> kSymbolCols{2, 42};

std::vector<Page> PagesOf(const ProgressData& data) {
  std::vector<Page> pages;
  const std::size_t symbols = data.stats.symbols.size();
  // Always makes at least one symbol page, even with no symbols, so the empty-store message has a
  // page. With 40 symbols, pages start at 0 and 32, for four pages in all.
  for (std::size_t first = 0; first == 0 || first < symbols; first += kSymbolsPerPage) {
    pages.push_back({PageKind::kSymbols, first});
  }
  pages.push_back({PageKind::kConfusionsAndDays});
  pages.push_back({PageKind::kLessonsAndLadder});
  return pages;
}

std::string_view TitleOf(PageKind kind) {
  switch (kind) {
    case PageKind::kSymbols: return "Progress: each symbol";
    case PageKind::kConfusionsAndDays: return "Progress: confusions and days";
    case PageKind::kLessonsAndLadder: return "Progress: Koch lessons and callsign ladder";
  }
  return {};
}

// A missing median is padded with 9 spaces, the width of "%6d ms", so the columns stay aligned.
std::string SymbolLine(const progress::SymbolSummary& symbol) {
  const std::string median =
      symbol.medianResponseMs ? Formatted("%6d ms", *symbol.medianResponseMs) : std::string(9, ' ');
  return Formatted(" %-5s%7d%5d%%  %-6s", morse::DisplayForm(std::string(1, symbol.symbol)).c_str(),
                   symbol.sent, Percent(symbol.sent, symbol.correct),
                   morse::DisplayForm(symbol.confusedWith).c_str()) +
         median;
}

void DrawLegend(core::App& app, int row) {
  int col = 6;
  core::PrintAt(app, row, 2, "Key:");
  // The legend runs from the best band down to the worst. Each entry takes its mark, a space, the
  // label and two more spaces: 4 plus the label's length.
  for (std::size_t band = kBandLooks.size(); band-- > 0;) {
    SetBandColours(app, static_cast<Band>(band));
    core::PrintAt(app, row, col, std::string(1, kBandLooks.at(band).mark));
    core::SetNormalColours(app);
    core::PrintAt(app, row, col + 2, kBandLooks.at(band).label);
    col += 4 + static_cast<int>(kBandLooks.at(band).label.size());
  }
}

// Slot i - first fills the left column first: slot 20 goes to row 7 + 4 = 11, column 42.
void DrawSymbols(core::App& app, const ProgressData& data, std::size_t first) {
  const auto& symbols = data.stats.symbols;
  // An empty list with a problem shows the error; an empty list without one is simply no practice
  // yet.
  if (symbols.empty()) {
    if (!data.problem.empty()) {
      core::PrintAt(app, 8, 4, "The statistics could not be read:");
      core::PrintAt(app, 9, 4, data.problem.substr(0, 76));
      return;
    }
    core::PrintAt(app, 8, 4, "No practice has been recorded in this folder yet.");
    core::PrintAt(app, 10, 4, "Checked passes, group checks, tests, the Koch course, the drills and the");
    core::PrintAt(app, 11, 4, "callsign ladder all count: each symbol shows here once it has been judged.");
    return;
  }
  const std::string heading = Formatted("  %-5s%7s%6s  %-6s%9s", "Sym", "Sent", "Right", "Wrong", "Median");
  for (const int col : kSymbolCols) core::PrintAt(app, 6, col, heading);
  for (std::size_t i = first; i < symbols.size() && i < first + kSymbolsPerPage; ++i) {
    const progress::SymbolSummary& symbol = symbols[i];
    const std::size_t slot = i - first;
    const int row = 7 + static_cast<int>(slot % kSymbolRows);
    const int col = kSymbolCols.at(slot / kSymbolRows);
    const Band band = BandOf(symbol.sent, symbol.correct);
    SetBandColours(app, band);
    core::PrintAt(app, row, col, std::string(1, LookOf(band).mark) + SymbolLine(symbol));
    core::SetNormalColours(app);
  }
  DrawLegend(app, 23);
}

// ---- the chart of days ----------------------------------------------------

constexpr int kChartTop = 13;
// 8 rows of two half blocks give the 16 steps BarSteps counts.
constexpr int kChartBottom = 20;  // 8 rows of two half blocks: 16 steps
constexpr int kChartAxisCol = 8;
// Today's bar is in the last column, and each earlier day sits one column further left.
constexpr int kChartLastCol = kChartAxisCol + kChartDays;  // today

// Returns none for a date that does not exist, such as month 13 or day 31 in a 30-day month.
std::optional<std::chrono::sys_days> DayOf(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

// Digits at [at, at + count) of text as a number; none unless all are digits.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
  // A field that runs past the end gives none rather than a partial number.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (const char c : text.substr(at, count)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The clock's "MM-DD-YYYY".
std::optional<std::chrono::sys_days> Today(core::App& app) {
  const std::string date = app.clock.DateText();
  const auto month = Digits(date, 0, 2);
  const auto day = Digits(date, 3, 2);
  const auto year = Digits(date, 6, 4);
  if (!month || !day || !year) return std::nullopt;
  return DayOf(*year, *month, *day);
}

// The store's "YYYY-MM-DD".
std::optional<std::chrono::sys_days> StoredDay(std::string_view text) {
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  if (!year || !month || !day) return std::nullopt;
  return DayOf(*year, *month, *day);
}

std::string DayText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  return Formatted("%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                   static_cast<unsigned>(date.day()));
}

// Half-block steps of a day's bar: 16 for every symbol right.
int BarSteps(int sent, int correct) {
  if (sent <= 0) return 0;
  return static_cast<int>(std::lround(16.0 * std::clamp(correct, 0, sent) / sent));
}

void DrawBar(core::App& app, int col, const progress::DaySummary& day) {
  const int steps = BarSteps(day.sent, day.correct);
  SetBarColours(app, BandOf(day.sent, day.correct));
  // A day practised with next to nothing right still shows it was practised.
  if (steps == 0) core::PrintAt(app, kChartBottom, col, "_");
  // Each row holds two steps: it is full while 2 * row + 1 < steps, and a half block otherwise.
  // With 5 steps, rows 0 and 1 are full and row 2 is half.
  for (int row = 0; 2 * row < steps; ++row) {
    core::PrintAt(app, kChartBottom - row, col,
                  std::string(1, 2 * row + 1 < steps ? kFullBlock : kLowerHalf));
  }
  core::SetNormalColours(app);
}

void DrawChart(core::App& app, const ProgressData& data) {
  core::PrintAt(app, 11, 2, "Symbols right at the first try, day by day over the last 60 days:");
  for (int row = kChartTop; row <= kChartBottom; ++row) {
    core::PrintAt(app, row, kChartAxisCol, std::string(1, kVertical));
  }
  core::PrintAt(app, kChartTop, 3, "100%");
  core::PrintAt(app, kChartTop + 4, 3, " 50%");
  core::PrintAt(app, kChartBottom + 1, 3, "  0%");
  core::PrintAt(app, kChartBottom + 1, kChartAxisCol,
                std::string(1, kCorner) + std::string(kChartDays, kHorizontal));
  // Without a readable date from the clock, only the axes are drawn.
  const std::optional<std::chrono::sys_days> today = Today(app);
  if (!today) return;
  // The window runs from kChartDays - 1 days before today through today, so it holds kChartDays
  // days.
  const std::chrono::sys_days first = *today - std::chrono::days(kChartDays - 1);
  core::PrintAt(app, kChartBottom + 2, kChartAxisCol + 1, DayText(first));
  // The 10-character day text starts at column kChartLastCol - 9, so it ends under today's bar.
  core::PrintAt(app, kChartBottom + 2, kChartLastCol - 9, DayText(*today));
  int practised = 0;
  int sent = 0;
  int correct = 0;
  for (const progress::DaySummary& day : data.stats.days) {
    const std::optional<std::chrono::sys_days> when = StoredDay(day.day);
    // Days that do not parse or fall outside the window are left out of both the bars and the
    // summary.
    if (!when || *when < first || *when > *today) continue;
    DrawBar(app, kChartLastCol - static_cast<int>((*today - *when).count()), day);
    // Only days with something sent count as practised, but every day in the window adds to the
    // totals.
    practised += day.sent > 0 ? 1 : 0;
    sent += day.sent;
    correct += day.correct;
  }
  const std::string summary = practised == 0
                                  ? "No practice in these days."
                                  : Formatted(practised == 1 ? "%d day practised, %d%% of %d symbols right."
                                                             : "%d days practised, %d%% of %d symbols right.",
                                              practised, Percent(sent, correct), sent);
  core::PrintAt(app, 23, 2, summary);
}

void DrawConfusionsAndDays(core::App& app, const ProgressData& data) {
  core::PrintAt(app, 6, 2, "Most frequent confusions (sent, then heard as):");
  const auto& confusions = data.stats.confusions;
  if (confusions.empty()) core::PrintAt(app, 7, 4, "None recorded.");
  for (std::size_t i = 0; i < confusions.size() && i < 8; ++i) {
    const progress::Confusion& confusion = confusions[i];
    const std::string text =
        Formatted("%-5s heard as %-5s %6d times", morse::DisplayForm(std::string(1, confusion.sent)).c_str(),
                  morse::DisplayForm(confusion.answer).c_str(), confusion.count);
    // Shows at most eight entries: the first four in column 4 and the next four in column 44, both
    // on rows 7 to 10.
    core::PrintAt(app, 7 + static_cast<int>(i % 4), i < 4 ? 4 : 44, text);
  }
  DrawChart(app, data);
}

// ---- lessons and the ladder -------------------------------------------------

constexpr std::size_t kLessonRows = 14;  // rows 8 to 21

void DrawLessons(core::App& app, const ProgressData& data) {
  core::PrintAt(app, 6, 2, "Koch lessons");
  // A history never kept and an empty one show the same text; only a failed read is told apart.
  if (data.lessonState == progress::LessonHistory::kNotKept) {
    core::PrintAt(app, 8, 2, "No Koch lesson kept yet.");
    return;
  }
  if (data.lessonState == progress::LessonHistory::kFailed) {
    core::PrintAt(app, 8, 2, "The lesson history could not be read.");
    return;
  }
  if (data.lessons.empty()) {
    core::PrintAt(app, 8, 2, "No Koch lesson kept yet.");
    return;
  }
  core::PrintAt(app, 7, 2, "Lesson Runs Symbols Right  Last run");
  // The latest lessons matter most: the earliest give way when there are many.
  const std::size_t first = data.lessons.size() > kLessonRows ? data.lessons.size() - kLessonRows : 0;
  for (std::size_t i = first; i < data.lessons.size(); ++i) {
    const progress::LessonSummary& lesson = data.lessons[i];
    core::PrintAt(app, 8 + static_cast<int>(i - first), 2,
                  Formatted("%6d %4d %7d %4d%%  %.10s", lesson.lesson, lesson.sessions, lesson.sent,
                            Percent(lesson.sent, lesson.correct), lesson.last.c_str()));
  }
  if (first > 0) core::PrintAt(app, 22, 2, Formatted("(%zu earlier lessons not shown)", first));
}

// Words per minute as characters per minute over 5: 100 gives "20" and 102 gives "20.4".
std::string WpmText(int cpm) { return cpm % 5 == 0 ? std::to_string(cpm / 5) : Formatted("%.1f", cpm / 5.0); }

void DrawLadder(core::App& app, const ProgressData& data) {
  core::PrintAt(app, 6, 42, "Callsign ladder: the ten best");
  if (data.ladder.empty()) {
    core::PrintAt(app, 8, 42, "No whole ladder run yet.");
    return;
  }
  core::PrintAt(app, 7, 42, Formatted("%2s %6s %7s %6s  %s", "#", "Score", "Top wpm", "Right", "Finished"));
  // ReadData asks for ten runs, so the rows run from 8 to at most 17.
  for (std::size_t i = 0; i < data.ladder.size(); ++i) {
    const progress::LadderRun& run = data.ladder[i];
    core::PrintAt(app, 8 + static_cast<int>(i), 42,
                  Formatted("%2zu %6d %7s %3d/%-3d %.10s", i + 1, run.score, WpmText(run.topCpm).c_str(),
                            run.right, run.calls, run.finished.c_str()));
  }
}

// ---- the screen -----------------------------------------------------------

void DrawPage(core::App& app, const ProgressData& data, const std::vector<Page>& pages, std::size_t index) {
  const Page& page = pages[index];
  core::SetNormalColours(app);
  core::ClearRows(app, 3, 23);
  core::ShowBanner(app, TitleOf(page.kind), 4);
  const std::string number = Formatted("Page %zu of %zu", index + 1, pages.size());
  core::PrintAt(app, 5, 79 - static_cast<int>(number.size()), number);
  switch (page.kind) {
    case PageKind::kSymbols: DrawSymbols(app, data, page.firstSymbol); break;
    case PageKind::kConfusionsAndDays: DrawConfusionsAndDays(app, data); break;
    case PageKind::kLessonsAndLadder:
      DrawLessons(app, data);
      DrawLadder(app, data);
      break;
  }
  core::SetNormalColours(app);
}

}  // namespace

// The data and page list are fixed for the whole visit. The set-aside notice is checked after
// reading, because opening the store is what would set a bad file aside. Keys other than the
// navigation keys and Esc simply redraw the same page.
void ShowProgress(core::App& app, progress::Store& store) {
  const ProgressData data = ReadData(store);
  // A damaged or foreign file was renamed aside and a new one started: the
  // student should know why the figures are gone.
  if (!store.Notices().empty()) {
    core::ShowMessageText(app, " Bad progress file set aside. Press <ANY KEY> to continue . . . ");
  }
  const std::vector<Page> pages = PagesOf(data);
  core::ShowPromptText(app, " <PAGE DOWN>/<PAGE UP> for the other pages, <ESC> to return. . . ");
  std::size_t index = 0;
  for (;;) {
    DrawPage(app, data, pages, index);
    const platform::Key key = app.keyboard.WaitKey();
    using namespace platform::keys;
    if (key == kEsc) break;
    // Moves stop at the first and last page instead of wrapping around.
    if ((key == kPageDown || key == kDown || key == kRight) && index + 1 < pages.size()) ++index;
    if ((key == kPageUp || key == kUp || key == kLeft) && index > 0) --index;
    if (key == kHome) index = 0;
    if (key == kEnd) index = pages.size() - 1;
  }
  core::ShowPromptText(app, "");
}

}  // namespace learn
