/*
 * Checks that sending practice is kept apart from copying practice and summed per symbol.
 * FillSending keeps two sessions with KeepSendingSession, built from symbols made by Keyed with
 * fixed timing spreads, so every mean and spread can be worked by hand. ReadSendingStatistics then
 * gives per-session counts and per-symbol timing, optionally from a given day on. RunStats prints
 * the same figures as CSV, text or JSON when the filter names the sending mode.
 */
#include "progress/sending_store.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "progress/progress_support.h"
#include "progress/stats_command.h"
#include "progress/stats_output.h"
#include "progress/store.h"

namespace {

using progress::SendingSession;
using progress::SentSymbol;
using progress_tests::QueryNumber;
using progress_tests::TempFolder;

// A symbol is right only when the keyed text is exactly the intended character. A dit or dah mean
// that is present gets a spread of 0.1 or 0.3, and an absent one leaves both empty. The element
// gap is always 1.0 with no spread, and the dit length is always 60 ms.
SentSymbol Keyed(int position, char intended, std::string keyed, std::optional<double> dit,
                 std::optional<double> dah, std::optional<double> charGap) {
  SentSymbol symbol;
  symbol.position = position;
  symbol.intended = intended;
  // Compared before keyed is moved from on the next line.
  symbol.right = keyed == std::string(1, intended);
  symbol.keyed = std::move(keyed);
  symbol.ditMs = 60;
  symbol.dit = {dit, dit ? std::optional<double>(0.1) : std::nullopt};
  symbol.dah = {dah, dah ? std::optional<double>(0.3) : std::nullopt};
  symbol.gap = {1.0, 0.0};
  symbol.charGap = charGap;
  return symbol;
}

// Two sessions whose every figure is known: A keyed right twice, once as N;
// E twice; [AR] once with nothing decoded in its place.
void FillSending(progress::Store& store) {
  SendingSession first{"2027-01-10 09:00:00", 20, 18.5, "terminal", "AE A", "AE N", "done", {}};
  first.symbols = {Keyed(0, 'A', "A", 1.2, 3.2, 3.0), Keyed(1, 'E', "E", 0.8, std::nullopt, std::nullopt),
                   Keyed(3, 'A', "N", std::nullopt, 2.8, std::nullopt)};
  SendingSession second{"2027-01-12 09:00:00", 25, std::nullopt, "evdev", "A+E", "AE", "key lost", {}};
  // The prosign keyed as nothing is stored with a null keyed field, counted as wrong and shown as
  // [AR].
  second.symbols = {Keyed(0, 'A', "A", 1.0, 3.0, 4.0),
                    Keyed(1, '+', "", std::nullopt, std::nullopt, std::nullopt),
                    Keyed(2, 'E', "E", 1.2, std::nullopt, std::nullopt)};
  std::string problem;
  ASSERT_TRUE(progress::KeepSendingSession(store, first, problem)) << problem;
  ASSERT_TRUE(progress::KeepSendingSession(store, second, problem)) << problem;
}

TEST(SendingStore, KeepsSessionsApartAndSumsEachSymbolsTiming) {
  TempFolder folder;
  progress::Store store(folder.Path());
  FillSending(store);
  // The copying statistics know nothing of it.
  EXPECT_EQ(QueryNumber(store.Path(), "SELECT count(*) FROM symbols"), 0);
  EXPECT_EQ(QueryNumber(store.Path(), "SELECT count(*) FROM sent_symbols WHERE keyed IS NULL"), 1);

  progress::SendingStatistics all;
  ASSERT_TRUE(progress::ReadSendingStatistics(store.Connection(), "", all));
  ASSERT_EQ(all.sessions.size(), 2U);
  EXPECT_EQ(all.sessions[0].sent, 3);
  EXPECT_EQ(all.sessions[0].right, 2);
  EXPECT_EQ(all.sessions[1].ended, "key lost");
  EXPECT_FALSE(all.sessions[1].keyedWpm);
  ASSERT_EQ(all.symbols.size(), 3U);
  const progress::SendingSymbolSummary& a = all.symbols[0];
  EXPECT_EQ(a.symbol, 'A');
  EXPECT_EQ(a.sent, 3);
  EXPECT_EQ(a.right, 2);
  EXPECT_EQ(a.keyedAs, "N");
  // A's dits are 1.2 and 1.0, mean 1.1; its dahs are 3.2, 2.8 and 3.0, mean 3.0; its character
  // gaps are 3.0 and 4.0, mean 3.5. The spread is the mean of its five spreads, 1.1 over 5.
  EXPECT_DOUBLE_EQ(*a.dit, 1.1);  // the position without a dit is left out
  EXPECT_DOUBLE_EQ(*a.dah, 3.0);
  EXPECT_DOUBLE_EQ(*a.charGap, 3.5);
  EXPECT_DOUBLE_EQ(*a.spread, 0.22);  // of 0.1, 0.3, 0.1, 0.3, 0.3
  EXPECT_EQ(all.symbols[1].symbol, 'E');
  EXPECT_FALSE(all.symbols[1].dah);
  EXPECT_EQ(all.symbols[2].symbol, '+');
  EXPECT_EQ(all.symbols[2].keyedAs, "") << "nothing keyed is no keying to name";

  progress::SendingStatistics later;
  // From the day after the first session only the second is counted, yet it still holds one each
  // of A, [AR] and E.
  ASSERT_TRUE(progress::ReadSendingStatistics(store.Connection(), "2027-01-11", later));
  ASSERT_EQ(later.sessions.size(), 1U);
  EXPECT_EQ(later.symbols.size(), 3U);
  EXPECT_EQ(later.symbols[0].sent, 1);
}

TEST(SendingStore, StatsModeSendPrintsItInEachFormat) {
  TempFolder folder;
  {
    progress::Store store(folder.Path());
    FillSending(store);
  }
  // The store's scope has closed before RunStats opens the folder, and the day passed in is taken
  // as today.
  const auto run = [&](progress::StatsOptions::Format format) {
    progress::StatsOptions options;
    options.format = format;
    options.filter.mode = progress::kSendingMode;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(progress::RunStats(options, folder.Path(), "2027-01-12", out, err), 0);
    EXPECT_EQ(err.str(), "");
    return out.str();
  };
  // Accuracy of 2 in 3 prints as 0.667, and the element gap is 1.00 everywhere because Keyed fixes
  // it. E's spread of 0.10 comes from its two dits alone, and a missing figure leaves an empty
  // field. The text header's 66.7 % is 4 right of 6 keyed.
  EXPECT_EQ(run(progress::StatsOptions::Format::kCsv),
            "symbol,keyed,right,wrong,accuracy,dit,dah,element_gap,character_gap,spread,keyed_as\n"
            "A,3,2,1,0.667,1.10,3.00,1.00,3.50,0.22,N\n"
            "E,2,2,0,1.000,1.00,,1.00,,0.10,\n"
            "[AR],1,0,1,0.000,,,1.00,,,\n");
  EXPECT_EQ(run(progress::StatsOptions::Format::kText),
            "Sending practice: 2 sessions, 6 symbols keyed, 66.7 % right\n"
            "Timing in dits; the aim: dit 1, dah 3, element gap 1, character gap 3\n"
            "\n"
            "Symbol   Keyed  Accuracy   Dit   Dah   Gap  Char gap  Spread  Keyed as\n"
            "A            3    66.7 %  1.10  3.00  1.00      3.50    0.22  N\n"
            "E            2   100.0 %  1.00     -  1.00         -    0.10\n"
            "[AR]         1     0.0 %     -     -  1.00         -       -\n"
            "\n"
            "Sessions\n"
            "  2027-01-10 09:00:00  20 wpm  keyed at 18.5 wpm   terminal     2 of 3    done\n"
            "  2027-01-12 09:00:00  25 wpm                      evdev        2 of 3    key lost\n");
  const std::string json = run(progress::StatsOptions::Format::kJson);
  EXPECT_NE(json.find("{\"id\": 2, \"started\": \"2027-01-12 09:00:00\", \"wpm\": 25, \"keyed_wpm\": null, "
                      "\"source\": \"evdev\", \"ended\": \"key lost\", \"keyed\": 3, \"right\": 2}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"symbol\": \"[AR]\", \"keyed\": 1, \"right\": 0, \"wrong\": 1, \"accuracy\": 0.000, "
                      "\"dit\": null, \"dah\": null, \"element_gap\": 1.000, \"character_gap\": null, "
                      "\"spread\": null, \"keyed_as\": null}"),
            std::string::npos)
      << json;
}

}  // namespace
