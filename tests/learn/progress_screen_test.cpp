/*
 * Tests for the progress screen. Each test fills a progress::Store in a Harness folder, queues
 * keys, runs learn::ShowProgress and checks the drawn rows, cells and background colours. The
 * store is written in an inner scope and then reopened, so the screen reads only what was kept.
 * Keys pressed before Run are read by the screen to turn its pages: the symbol table, the daily
 * chart, then the Koch lessons and ladder scores.
 */
#include "learn/progress_screen.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/screen_layout.h"
#include "platform/keyboard.h"
#include "progress/ladder_scores.h"
#include "progress/progress_support.h"
#include "progress/store.h"
#include "support/harness.h"

namespace {

using progress_tests::Judged;
using progress_tests::Session;
using testing_support::Harness;
namespace keys = platform::keys;

constexpr char kFull = static_cast<char>(219);
constexpr char kDark = static_cast<char>(178);
constexpr char kMedium = static_cast<char>(177);
constexpr char kLight = static_cast<char>(176);
constexpr char kHalf = static_cast<char>(220);

// `right` of `sent` answers for a symbol, the wrong ones heard as `wrong`,
// each answered in `ms`.
std::vector<Judged> Answers(char symbol, int sent, int right, char wrong, int ms) {
  std::vector<Judged> judged;
  // The first `right` answers are heard as the symbol and the rest as `wrong`. For example,
  // Answers('K', 10, 7, 'R', 500) gives seven heard as K and three as R, all at 500 ms.
  for (int i = 0; i < sent; ++i) judged.push_back({symbol, std::string(1, i < right ? symbol : wrong), ms});
  return judged;
}

void Keep(progress::Store& store, const std::string& day, const std::vector<Judged>& judged) {
  // Every session is stamped at 09:00 on `day`. A failed ASSERT here returns from this helper
  // only, and the calling test goes on.
  ASSERT_TRUE(store.Record(Session(day + " 09:00:00", "random-groups", judged)).recorded) << store.Problem();
}

// The heat map: A right every time, K 70 %, M 80 %, R half heard as U, and
// [AR] once; letters first, then the rest.
void KeepHeatMapFixture(const std::filesystem::path& folder) {
  progress::Store store(folder);
  std::vector<Judged> judged = Answers('A', 10, 10, 'A', 300);
  // The '+' answer is drawn as [AR] on row 11, after the letters.
  for (const auto& more : {Answers('K', 10, 7, 'R', 500), Answers('M', 10, 8, 'N', 450),
                           Answers('R', 10, 5, 'U', 700), Answers('+', 1, 1, '+', 900)}) {
    judged.insert(judged.end(), more.begin(), more.end());
  }
  Keep(store, "2026-12-12", judged);
}

TEST(ProgressScreen, TheSymbolTableIsAHeatMapInColourAndInBlackAndWhite) {
  struct Row {
    int row;
    char mark;
    std::string text;  // from column 3
    platform::Colour back;
  };
  // The mark in column 2 follows the accuracy: A and [AR] at 100% get kLight, M at 80% kMedium, K
  // at 70% kDark and R at 50% kFull. Column 3 gives the count, the percentage, the symbol most
  // often heard instead, and the mean time.
  const std::vector<Row> rows{
      {7, kLight, " A         10  100%           300 ms", platform::Colour::kGreen},
      {8, kDark, " K         10   70%  R        500 ms", platform::Colour::kBrown},
      {9, kMedium, " M         10   80%  N        450 ms", platform::Colour::kCyan},
      {10, kFull, " R         10   50%  U        700 ms", platform::Colour::kRed},
      {11, kLight, " [AR]       1  100%           900 ms", platform::Colour::kGreen},
  };
  // In black and white every row keeps the screen's own background, so the mark character alone
  // shows the level.
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "black and white");
    Harness h;
    const auto mode = colour ? core::ColourMode::kColour : core::ColourMode::kBlackAndWhite;
    h.app.settings.colour = mode;
    core::ApplyColourScheme(h.app, mode);
    KeepHeatMapFixture(h.Dir());
    progress::Store store(h.Dir());
    h.Run([&] { learn::ShowProgress(h.app, store); });

    EXPECT_NE(h.RowText(4).find("Progress: each symbol"), std::string::npos) << h.Dump();
    // The five symbols fit on one page, which leaves three pages: symbols, chart and the last
    // page.
    EXPECT_NE(h.RowText(5).find("Page 1 of 3"), std::string::npos) << h.Dump();
    for (const Row& row : rows) {
      EXPECT_EQ(h.CellAt(row.row, 2).ch, static_cast<unsigned char>(row.mark)) << row.row;
      EXPECT_EQ(h.Text(row.row, 3, 3 + static_cast<int>(row.text.size()) - 1), row.text) << h.Dump();
      const platform::Colour back = colour ? row.back : h.app.colours.screenBack;
      EXPECT_EQ(h.Back(row.row, 2), static_cast<int>(back)) << row.row;
      EXPECT_EQ(h.Back(row.row, 20), static_cast<int>(back)) << row.row;
    }
    // Nothing is drawn after the fifth symbol.
    EXPECT_EQ(h.RowText(12).find_first_not_of(' '), std::string::npos);
    EXPECT_NE(h.RowText(23).find("90% and over"), std::string::npos) << h.Dump();
  }
}

// What column `col` of the chart shows, top row first.
std::string ChartColumn(const Harness& h, int col) {
  std::string column;
  // The chart is eight rows tall. Each cell holds two half steps, so a column has 16 steps.
  for (int row = 13; row <= 20; ++row) column += static_cast<char>(h.CellAt(row, col).ch);
  return column;
}

TEST(ProgressScreen, TheChartShowsEachDaysAccuracyInHalfBlocks) {
  Harness h;  // today is 12-12-2026
  {
    progress::Store store(h.Dir());
    Keep(store, "2026-12-12", Answers('E', 4, 4, 'T', 200));
    Keep(store, "2026-12-11", Answers('E', 4, 3, 'T', 200));
    Keep(store, "2026-12-10", Answers('E', 3, 1, 'T', 200));
    Keep(store, "2026-12-09", Answers('E', 2, 0, 'T', 200));
    Keep(store, "2026-10-14", Answers('E', 2, 2, 'T', 200));  // 59 days ago: the first column
    Keep(store, "2026-10-13", Answers('E', 5, 0, 'T', 200));  // 60 days ago: not shown
    Keep(store, "2026-12-13", Answers('E', 5, 0, 'T', 200));  // after today: not shown
  }
  progress::Store store(h.Dir());
  // One PgDn before Run opens the chart page.
  h.Press(keys::kPageDown);
  h.Run([&] { learn::ShowProgress(h.app, store); });

  const std::string full(8, kFull);
  struct Case {
    int col;
    std::string column;
  };
  // Today is column 68, and each day before it is one column to the left. In the 1 of 3 case, 16 ×
  // 1/3 = 5.33 gives 5 steps: two full cells and a half block. A day practised with none right
  // still shows a mark at the bottom.
  const std::vector<Case> cases{
      {68, full},                                                     // 4 of 4: 16 steps
      {67, "  " + std::string(6, kFull)},                             // 3 of 4: 12 steps
      {66, "     " + std::string(1, kHalf) + std::string(2, kFull)},  // 1 of 3: 5 steps
      {65, "       _"},                                               // practised, none right
      {64, "        "},                                               // not practised
      {9, full},                                                      // 59 days ago
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChartColumn(h, c.col), c.column) << "column " << c.col << "\n" << h.Dump();
  // A day 60 days back would land on column 8, but the axis there is left as it is.
  EXPECT_EQ(ChartColumn(h, 8), std::string(8, static_cast<char>(179)));  // the axis, nothing drawn over it
  // Each date takes ten columns under its own column: 59 days ago starts at 9, and today ends at
  // 68.
  EXPECT_EQ(h.Text(22, 9, 18), "2026-10-14");
  EXPECT_EQ(h.Text(22, 59, 68), "2026-12-12");
  // Only the five shown days count: 4+4+3+2+2 = 15 symbols, with 4+3+1+0+2 = 10 right. That is
  // 66.7%, shown as 66%.
  EXPECT_NE(h.RowText(23).find("5 days practised, 66% of 15 symbols right."), std::string::npos) << h.Dump();
  // The confusion count takes in days outside the chart too: 1+2+2 from the shown days plus 5 each
  // from 10-13 and 12-13 gives 15.
  EXPECT_NE(h.RowText(7).find("E     heard as T         15 times"), std::string::npos) << h.Dump();
}

TEST(ProgressScreen, AnEmptyFolderShowsEveryPageEmptyAndMakesNoFile) {
  Harness h;
  progress::Store store(h.Dir());
  // Three PgDn presses from page 1 would pass page 3, but the screen stays on the last page; Esc
  // then ends the run.
  h.Press(keys::kPageDown).Press(keys::kPageDown).Press(keys::kPageDown).Press(keys::kEsc);
  EXPECT_TRUE(h.Run([&] { learn::ShowProgress(h.app, store); }));
  // Viewing an empty folder never creates the database file.
  EXPECT_FALSE(h.FileExists("progress.sqlite"));
  EXPECT_NE(h.RowText(5).find("Page 3 of 3"), std::string::npos) << h.Dump();  // PgDn stops at the last
  // The Koch and ladder tables sit side by side, so both empty messages appear on row 8.
  EXPECT_NE(h.RowText(8).find("No Koch lesson kept yet."), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(8).find("No whole ladder run yet."), std::string::npos) << h.Dump();

  // A harness with no queued keys shows the first page.
  Harness first;
  progress::Store none(first.Dir());
  first.Run([&] { learn::ShowProgress(first.app, none); });
  EXPECT_NE(first.RowText(8).find("No practice has been recorded in this folder yet."), std::string::npos)
      << first.Dump();
  EXPECT_NE(first.RowText(25).find("<PAGE DOWN>/<PAGE UP> for the other pages, <ESC> to return"),
            std::string::npos)
      << first.Dump();

  Harness chart;
  progress::Store empty(chart.Dir());
  chart.Press(keys::kPageDown);
  chart.Run([&] { learn::ShowProgress(chart.app, empty); });
  EXPECT_NE(chart.RowText(7).find("None recorded."), std::string::npos) << chart.Dump();
  EXPECT_NE(chart.RowText(23).find("No practice in these days."), std::string::npos) << chart.Dump();
}

// There are 36 symbols, 16 rows (7 to 22) per column and two columns a page, so 32 fit on page 1.
// Page 2 starts at '6', the chart is page 3 and the Koch list page 4.
TEST(ProgressScreen, ManySymbolsTakeMorePagesAndTheKeysTurnThem) {
  Harness h;
  {
    progress::Store store(h.Dir());
    std::vector<Judged> judged;
    for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
      judged.push_back({c, std::string(1, c), 400});
    Keep(store, "2026-12-12", judged);
  }
  struct Case {
    std::string name;
    std::vector<platform::Key> keys;
    std::string page;
    int row;
    std::string shows;
  };
  // In "down and back up", Down also turns a page: PgDn, Down, PgUp ends on page 2, where 9 is the
  // fourth symbol, on row 10.
  const std::vector<Case> cases{
      {"first", {}, "Page 1 of 4", 7, " A "},
      {"second column", {}, "Page 1 of 4", 7, " Q "},
      {"page down", {keys::kPageDown}, "Page 2 of 4", 7, " 6 "},
      {"down and back up", {keys::kPageDown, keys::kDown, keys::kPageUp}, "Page 2 of 4", 10, " 9 "},
      {"end", {keys::kEnd}, "Page 4 of 4", 6, "Koch lessons"},
      {"home", {keys::kEnd, keys::kHome}, "Page 1 of 4", 22, " P "},
      {"page up on the first stays", {keys::kPageUp}, "Page 1 of 4", 7, " A "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case runs the screen again on the same harness, so the screen is cleared first and
    // only that case's keys are queued.
    h.screen.Cls();
    for (const platform::Key key : c.keys) h.Press(key);
    progress::Store store(h.Dir());
    h.Run([&] { learn::ShowProgress(h.app, store); });
    EXPECT_NE(h.RowText(5).find(c.page), std::string::npos) << h.Dump();
    EXPECT_NE(h.RowText(c.row).find(c.shows), std::string::npos) << h.Dump();
  }
}

TEST(ProgressScreen, AFileNotOursIsSetAsideAndSaidSo) {
  Harness h;
  // The file is not a database, so opening the store sets it aside under a name starting
  // "progress.sqlite.bad-".
  h.WriteFile("progress.sqlite", "not a database at all, but a student's notes\n");
  progress::Store store(h.Dir());
  h.Run([&] { learn::ShowProgress(h.app, store); });
  EXPECT_NE(h.RowText(25).find("Bad progress file set aside."), std::string::npos) << h.Dump();
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(h.Dir())) {
    keptAside = keptAside || entry.path().filename().string().starts_with("progress.sqlite.bad-");
  }
  EXPECT_TRUE(keptAside);
}

// The Koch course's table as `learn` keeps it, where the schema has not
// made it yet.
constexpr const char* kKochSessions =
    "CREATE TABLE IF NOT EXISTS koch_sessions(id INTEGER PRIMARY KEY, started TEXT NOT NULL,"
    " lesson INTEGER NOT NULL, symbols INTEGER NOT NULL, right INTEGER NOT NULL);"
    "INSERT INTO koch_sessions(started, lesson, symbols, right) VALUES"
    " ('2026-12-01 08:00:00', 1, 100, 80), ('2026-12-02 08:00:00', 1, 120, 114),"
    " ('2026-12-03 08:00:00', 2, 50, 40);";

TEST(ProgressScreen, TheLastPageListsTheKochLessonsAndTheLaddersBestScores) {
  Harness h;
  {
    progress::Store store(h.Dir());
    std::string problem;
    ASSERT_TRUE(progress::KeepLadderRun(store, {0, "2026-12-05 18:00:00", 420, 140, 50, 31}, problem))
        << problem;
    ASSERT_TRUE(progress::KeepLadderRun(store, {0, "2026-12-06 18:00:00", 515, 155, 50, 36}, problem))
        << problem;
    // The Koch rows are written straight through the store's connection, with no store call
    // between.
    ASSERT_EQ(sqlite3_exec(store.Connection(), kKochSessions, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  progress::Store store(h.Dir());
  h.Press(keys::kEnd);
  h.Run([&] { learn::ShowProgress(h.app, store); });
  EXPECT_EQ(h.Text(7, 2, 36), "Lesson Runs Symbols Right  Last run");
  // Lesson 1 has two runs, 100+120 = 220 symbols and 80+114 = 194 right, which is 88%, last on
  // 12-02. Lesson 2 has 40 of 50, or 80%.
  EXPECT_EQ(h.Text(8, 2, 38), "     1    2     220   88%  2026-12-02");
  EXPECT_EQ(h.Text(9, 2, 38), "     2    1      50   80%  2026-12-03");
  EXPECT_EQ(h.Text(7, 42, 75), " #  Score Top wpm  Right  Finished");
  // Runs are listed best score first. Top wpm is the fourth field divided by five (155 gives 31,
  // 140 gives 28), and Right is the last field over 50.
  EXPECT_EQ(h.Text(8, 42, 77), " 1    515      31  36/50  2026-12-06");
  EXPECT_EQ(h.Text(9, 42, 77), " 2    420      28  31/50  2026-12-05");
}

}  // namespace
