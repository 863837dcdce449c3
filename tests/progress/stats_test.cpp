/*
 * Checks the stats command end to end and the helpers its output rests on. FillKnownStore records
 * three copying sessions whose counts, confusions and response times are worked out below. Stats
 * runs RunStats on a folder with a fixed today and captures the status with both streams, and Csv
 * picks the CSV format with a filter. Other cases cover a missing or damaged store, files set
 * aside earlier, JSON escaping, the text report's day list, plots by file extension, and the
 * CsvField, JsonString, Median and IsDay helpers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "progress/plot.h"
#include "progress/progress_support.h"
#include "progress/stats_command.h"
#include "progress/stats_output.h"
#include "progress/store.h"

namespace {

namespace fs = std::filesystem;
using progress::StatsOptions;
using progress_tests::Judged;
using progress_tests::Session;
using progress_tests::TempFolder;

// A store whose every statistic is known.
void FillKnownStore(const fs::path& folder) {
  // A is sent four times and missed once as R, and its times of 300 and 500 give a median of 400.
  // R is right once in three, taken for U at 900 ms and then for K. Q's empty answer is wrong but
  // names no confusion, and the prosign sent as + was answered U at 800 ms.
  progress::Store store(folder);
  const std::vector<core::PracticeSession> sessions{
      Session("2027-01-10 09:00:00", "random-groups",
              {{'A', "A", 300}, {'R', "U", 900}, {'A', "R", 500}, {'+', "U", 800}, {',', ",", 400}}),
      Session("2027-01-11 09:00:00", "group-check",
              {{'R', "K", std::nullopt},
               {'\'', "'", std::nullopt},
               {'A', "A", std::nullopt},
               {'Q', "", std::nullopt}}),
      Session("2027-01-12 09:00:00", "test", {{'A', "A", std::nullopt}, {'R', "R", std::nullopt}}, "Ann"),
  };
  for (const core::PracticeSession& session : sessions) ASSERT_TRUE(store.Record(session).recorded);
}

struct StatsRun {
  int status;
  std::string out;
  std::string err;
};

StatsRun Stats(const fs::path& folder, const StatsOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  // Today is fixed so the day list does not depend on the clock.
  const int status = progress::RunStats(options, folder, "2027-01-12", out, err);
  return {status, out.str(), err.str()};
}

StatsOptions Csv(progress::Filter filter = {}) {
  StatsOptions options;
  options.format = StatsOptions::Format::kCsv;
  options.filter = std::move(filter);
  return options;
}

// Rows put the letters first and then the other symbols, with the apostrophe sent shown as a
// double quote and + as [AR].
TEST(StatsCommand, CsvOfAKnownStore) {
  TempFolder folder;
  FillKnownStore(folder.Path());
  const StatsRun run = Stats(folder.Path(), Csv());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // R was taken for U, then for K: the tie goes to the latest. The quote
  // symbol and the comma are quoted; no response time leaves the field empty.
  EXPECT_EQ(run.out,
            "symbol,sent,correct,wrong,accuracy,confused_with,median_response_ms\n"
            "A,4,3,1,0.750,R,400\n"
            "Q,1,0,1,0.000,,\n"
            "R,3,1,2,0.333,K,900\n"
            "\"\"\"\",1,1,0,1.000,,\n"
            "[AR],1,0,1,0.000,U,800\n"
            "\",\",1,1,0,1.000,,400\n");
}

TEST(StatsCommand, FiltersChooseTheSessions) {
  TempFolder folder;
  FillKnownStore(folder.Path());
  struct Case {
    const char* name;
    progress::Filter filter;
    std::string firstRow;  // A's row
  };
  // The filter fields are the first day, the mode and the candidate. From the second day on, A is
  // right twice with no times. The random groups alone give A sent 2 with 1 right, confused with
  // R, median 400. A candidate typed in another letter case still matches, and a day after every
  // session leaves only the header.
  const std::vector<Case> cases{
      {"since a day", {"2027-01-11", "", std::nullopt}, "A,2,2,0,1.000,,\n"},
      {"one mode", {"", "random-groups", std::nullopt}, "A,2,1,1,0.500,R,400\n"},
      {"a candidate in any case", {"", "", "ANN"}, "A,1,1,0,1.000,,\n"},
      {"nothing matches", {"2028-01-01", "", std::nullopt}, ""},
  };
  for (const Case& c : cases) {
    const StatsRun run = Stats(folder.Path(), Csv(c.filter));
    EXPECT_EQ(run.status, 0) << c.name;
    const std::string header = "symbol,sent,correct,wrong,accuracy,confused_with,median_response_ms\n";
    ASSERT_EQ(run.out.substr(0, header.size()), header) << c.name;
    const std::string rows = run.out.substr(header.size());
    // Takes the first row with its newline. With no rows, find returns npos and substr from 0 with
    // npos gives the empty string.
    EXPECT_EQ(rows.substr(0, rows.find('\n') + (rows.empty() ? 0 : 1)), c.firstRow) << c.name;
  }
}

// With no store the command still succeeds, prints the header alone, says why on err, and creates
// no file.
TEST(StatsCommand, WithoutAStoreSaysSoAndPrintsTheEmptyTable) {
  TempFolder folder;
  const StatsRun run = Stats(folder.Path(), Csv());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "symbol,sent,correct,wrong,accuracy,confused_with,median_response_ms\n");
  EXPECT_EQ(run.err, "morse-trainer: no practice recorded in this folder yet (no progress.sqlite)\n");
  EXPECT_FALSE(fs::exists(folder.Path() / "progress.sqlite"));
}

// A file that is not a database is renamed aside with a .bad- suffix, and the run still ends with
// status 0.
TEST(StatsCommand, ADamagedStoreIsToldOfAndSetAside) {
  TempFolder folder;
  std::ofstream(folder.Path() / "progress.sqlite") << "not a database at all";
  const StatsRun run = Stats(folder.Path(), Csv());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(
      run.err.find("progress.sqlite is not this trainer's statistics; it was kept as progress.sqlite.bad-"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "symbol,sent,correct,wrong,accuracy,confused_with,median_response_ms\n");
}

// Only the set-aside database itself is named; its -wal companion is not.
TEST(StatsCommand, FilesSetAsideEarlierAreNamed) {
  TempFolder folder;
  FillKnownStore(folder.Path());
  for (const char* name :
       {"progress.sqlite.bad-20270101-120000", "progress.sqlite.bad-20270101-120000-wal"}) {
    std::ofstream(folder.Path() / name) << "old";
  }
  const StatsRun run = Stats(folder.Path(), Csv());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "morse-trainer: progress.sqlite.bad-20270101-120000 was set aside earlier and is not read\n");
}

TEST(StatsCommand, JsonHoldsTheSessionsAndTheSymbols) {
  TempFolder folder;
  {
    progress::Store store(folder.Path());
    ASSERT_TRUE(
        store.Record(Session("2027-01-12 09:00:00", "test", {{'\'', "+", std::nullopt}}, "Ann \"Q\"\\\x01"))
            .recorded);
  }
  StatsOptions options;
  options.format = StatsOptions::Format::kJson;
  EXPECT_EQ(Stats(folder.Path(), options).out,
            "{\n"
            "  \"sessions\": [\n"
            "    {\"id\": 1, \"started\": \"2027-01-12 09:00:00\", \"mode\": \"test\", \"wpm\": 20, "
            "\"candidate\": \"Ann \\\"Q\\\"\\\\\\u0001\", \"sent\": 1, \"correct\": 0}\n"
            "  ],\n"
            "  \"symbols\": [\n"
            "    {\"symbol\": \"\\\"\", \"sent\": 1, \"correct\": 0, \"wrong\": 1, \"accuracy\": 0.000, "
            "\"confused_with\": \"[AR]\", \"median_response_ms\": null}\n"
            "  ],\n"
            "  \"confusions\": [\n"
            "    {\"sent\": \"\\\"\", \"answer\": \"[AR]\", \"count\": 1}\n"
            "  ],\n"
            "  \"days\": [\n"
            "    {\"day\": \"2027-01-12\", \"sent\": 1, \"correct\": 0}\n"
            "  ]\n"
            "}\n");
}

// The symbol table still counts both E's, one right and one taken for T, though only the later of
// their days is listed. A day at 100 % draws the full bar of forty #.
TEST(StatsCommand, TextShowsTheTableTheConfusionsAndTheLastSixtyDays) {
  TempFolder folder;
  FillKnownStore(folder.Path());
  {
    progress::Store store(folder.Path());
    // 60 days before the last shown: not among them.
    ASSERT_TRUE(store.Record(Session("2026-11-13 09:00:00", "test", {{'E', "E", std::nullopt}})).recorded);
    ASSERT_TRUE(store.Record(Session("2026-11-14 09:00:00", "test", {{'E', "T", std::nullopt}})).recorded);
  }
  const StatsRun run = Stats(folder.Path(), StatsOptions{});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("A            4    75.0 %  R                 400 ms\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  R taken for U                1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("2026-11-13"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nE            2    50.0 %  T\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  2026-11-14    0.0 %      1 symbols\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  2027-01-12  100.0 %      2 symbols  ########################################\n"),
            std::string::npos)
      << run.out;
}

// A field is quoted only when it holds a comma, a quote or a newline, and quotes inside it are
// doubled; empty stays empty.
TEST(StatsOutput, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"A", "A"},           {"[AR]", "[AR]"},   {"", ""},
      {",", "\",\""},       {"\"", "\"\"\"\""}, {"a\"b,c", "\"a\"\"b,c\""},
      {"x\ny", "\"x\ny\""},
  };
  for (const auto& [field, written] : cases) EXPECT_EQ(progress::CsvField(field), written) << field;
}

TEST(StatsOutput, JsonStringsEscapeWhatTheyMust) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t\x1f\x7f", "\"\\u000a\\u0009\\u001f\\u007f\""},
      {"K\xC3\xA4the", "\"K\xC3\xA4the\""},  // UTF-8 goes through
      {"K\x84the", "\"K\\ufffdthe\""},       // another code page's byte does not
      {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(progress::JsonString(text), written) << text;
}

// Values arrive unsorted. For an even count, the mean of the middle two rounds a half up, so 1 and
// 2 give 2, and 1 to 4 gives 3.
TEST(StatsOutput, TheMedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
  const std::vector<std::pair<std::vector<int>, std::optional<int>>> cases{
      {{}, std::nullopt}, {{7}, 7}, {{9, 1, 5}, 5}, {{400, 100}, 250}, {{1, 2}, 2}, {{4, 1, 3, 2}, 3},
  };
  for (auto [values, median] : cases) EXPECT_EQ(progress::Median(values), median);
}

// The extension picks the format whatever its letter case, nothing goes to out, and each file must
// start with its format's signature. An unknown extension, or a name without one, gives no format.
TEST(StatsPlot, WritesAPageInTheFormatItsExtensionNames) {
  TempFolder folder;
  FillKnownStore(folder.Path());
  const std::vector<std::pair<std::string, std::string>> cases{
      {"page.png", "\x89PNG"}, {"page.SVG", "<?xml"}, {"page.pdf", "%PDF"}};
  for (const auto& [name, magic] : cases) {
    StatsOptions options;
    options.plot = folder.Path() / name;
    const StatsRun run = Stats(folder.Path(), options);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out, "") << name;
    std::ifstream in(options.plot, std::ios::binary);
    std::string head(magic.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, magic) << name;
  }
  EXPECT_FALSE(progress::PlotFormatOf("page.gif"));
  EXPECT_FALSE(progress::PlotFormatOf("png"));
}

// A plot written into a folder that does not exist ends with status 1.
TEST(StatsPlot, AFileThatCannotBeWrittenIsAFailure) {
  TempFolder folder;
  StatsOptions options;
  options.plot = folder.Path() / "missing" / "page.png";
  const StatsRun run = Stats(folder.Path(), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

// A day must be zero-padded, dash-separated and a real date, with nothing after it, so the leap
// day passes only in a leap year.
TEST(StatsCommand, DaysAreCheckedAsDates) {
  for (const char* day : {"2027-01-12", "2024-02-29"}) EXPECT_TRUE(progress::IsDay(day)) << day;
  for (const char* day : {"2027-1-12", "2027-02-29", "2027-13-01", "2027/01/12", "", "2027-01-12x"}) {
    EXPECT_FALSE(progress::IsDay(day)) << day;
  }
}

}  // namespace
