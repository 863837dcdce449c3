/*
 * Checks the traffic generators: the town and prefix tables, the lookup of operating and home
 * countries from a call, cut figures, random stations, full QSOs, contest exchanges, and the
 * seeded TrafficLines and NextOver. ExpectSendable holds every generated line to the trainer's
 * character set and spacing. ZonesOf links contest zones and station towns to the town table.
 */
#include "learning/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/tables.h"
#include "learning/callsigns.h"

namespace {

using learning::TrafficKind;

// Only what the trainer sends: its symbols, blanks, and the prosigns
// operators use, in brackets.
void ExpectSendable(const std::string& text) {
  // The line may hold only upper-case letters, figures, '/', '?', '-' and blanks, plus the four
  // bracketed prosigns [BT], [AR], [KN] and [SK].
  static const std::regex sendable(R"((?:[A-Z0-9/?\- ]|\[(?:BT|AR|KN|SK)\])+)");
  EXPECT_TRUE(std::regex_match(text, sendable)) << text;
  EXPECT_EQ(text.find("  "), std::string::npos) << text;
  EXPECT_FALSE(text.starts_with(' ') || text.ends_with(' ')) << text;
  const core::Tables tables = core::FilledTables();
  for (const char c : text) {
    // The brackets only wrap a prosign's letters, so they are skipped. Each letter inside them
    // must still be in the code tables.
    if (c != ' ' && c != '[' && c != ']') {
      EXPECT_FALSE(core::FindPattern(tables, c).empty()) << c << " in " << text;
    }
  }
}

// Collects the zones of every town listed for the country. An unknown country gives an empty set.
std::set<int> ZonesOf(std::string_view country) {
  std::set<int> zones;
  for (const learning::Town& town : learning::Towns()) {
    if (town.country == country) zones.insert(town.zone);
  }
  return zones;
}

TEST(Towns, EveryCountryOfThePrefixTableHasTownsInRealZones) {
  for (const learning::ItuPrefix& p : learning::ItuPrefixes()) {
    // Each country in the prefix table needs at least one town, so a station can always be placed
    // in a town.
    EXPECT_FALSE(ZonesOf(p.country).empty()) << p.country;
  }
  const std::regex name("[A-Z]+");
  for (const learning::Town& town : learning::Towns()) {
    EXPECT_TRUE(std::regex_match(std::string(town.name), name)) << town.name;
    EXPECT_GE(town.zone, 1) << town.name;
    EXPECT_LE(town.zone, 40) << town.name;
  }
}

TEST(Callsigns, AreOperatedFromTheHostCountryAbroad) {
  struct Case {
    std::string_view call;
    std::string_view operating;
    std::string_view home;
  };
  // The country operated from comes from a prefix or a country suffix, while the home country
  // comes from the main call. /P and /QRP change neither. An unknown prefix or an empty call gives
  // an empty country for both.
  const Case cases[] = {
      {"DL1ABC", "DE", "DE"},
      {"KH6XYZ", "KH6", "KH6"},
      {"K1AB", "US", "US"},
      {"DL/G3ABC", "DE", "GB"},
      {"G3ABC/DL", "DE", "GB"},
      {"HB9/G3ABC", "HB", "GB"},
      {"W1AW/P", "US", "US"},
      {"JA1XYZ/QRP", "JP", "JP"},
      {"2E0ABC", "GB", "GB"},
      {"9A1AB", "9A", "9A"},
      {"VE3/DL1ABC/P", "CA", "DE"},
      {"XX1ABC", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(learning::OperatingCountry(c.call), c.operating) << c.call;
    EXPECT_EQ(learning::HomeCountry(c.call), c.home) << c.call;
  }
}

TEST(CutFigures, SendsNinesAsNAndNoughtsAsT) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"599", "5NN"}, {"579", "57N"}, {"007", "TT7"}, {"1234", "1234"}, {"90", "NT"}, {"", ""},
  };
  // Each 9 becomes N and each 0 becomes T, and other figures stay as they are.
  for (const auto& [figures, cut] : cases) EXPECT_EQ(learning::CutFigures(figures), cut) << figures;
}

TEST(NextStation, LivesInATownOfTheCountryItOperatesFrom) {
  learning::SeededRandom random(8);
  std::set<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    const learning::Station s = learning::NextStation(random);
    const std::string_view country = learning::OperatingCountry(s.call);
    const auto town = std::find_if(learning::Towns().begin(), learning::Towns().end(),
                                   [&](const learning::Town& t) { return t.name == s.qth; });
    ASSERT_NE(town, learning::Towns().end()) << s.qth;
    EXPECT_EQ(town->country, country) << s.call << " in " << s.qth;
    // A station's QTH must be a listed town in the country its call operates from, and its zone
    // must be that town's zone.
    EXPECT_EQ(town->zone, s.zone) << s.qth;
    EXPECT_FALSE(s.name.empty());
    names.insert(s.name);
  }
  EXPECT_GT(names.size(), 40u) << "names come from many languages";
}

// Every QSO runs CQ, answer, the two exchanges of report, name and QTH, and
// the two sign-offs; the habits vary between operators, not the structure.
TEST(QsoOvers, RunFromCqToTheLastSk) {
  // A fixed seed makes the 300 QSOs the same on every run.
  learning::SeededRandom random(2026);
  int cut = 0;
  int uncut = 0;
  int parted = 0;
  int unparted = 0;
  int rigs = 0;
  int weather = 0;
  constexpr int kQsos = 300;
  for (int i = 0; i < kQsos; ++i) {
    const std::vector<std::string> overs = learning::QsoOvers(random);
    ASSERT_EQ(overs.size(), 6u);
    for (const std::string& over : overs) ExpectSendable(over);
    std::smatch cq;
    // CQ is sent two or three times, then DE and the calling station's call, repeated once or
    // twice more, then an optional PSE and K. The call is captured as a.
    ASSERT_TRUE(std::regex_match(overs[0], cq, std::regex(R"((?:CQ ){2,3}DE (\S+)(?: \1){1,2}(?: PSE)? K)")))
        << overs[0];
    const std::string a = cq[1];
    std::smatch answer;
    // The answering station sends a's call, DE and its own call twice, then [AR] or K. Its call is
    // captured as b.
    ASSERT_TRUE(std::regex_match(overs[1], answer, std::regex(a + R"( DE (\S+) \1 (?:\[AR\]|K))")))
        << overs[1];
    const std::string b = answer[1];
    const std::string report = R"(UR RST ([0-9N]{3}) \1)";
    EXPECT_TRUE(std::regex_search(overs[2], std::regex("^" + b + " DE " + a + " G[MAE] OM TNX FER CALL")))
        << overs[2];
    // Overs 2 and 3 are the two exchanges. Each carries a report sent twice, a name and a QTH, and
    // ends by handing over with [KN] or K.
    for (const std::string& over : {overs[2], overs[3]}) {
      EXPECT_TRUE(std::regex_search(over, std::regex(report))) << over;
      EXPECT_TRUE(std::regex_search(over, std::regex(R"( NAME [A-Z]+ )"))) << over;
      EXPECT_TRUE(std::regex_search(over, std::regex(R"( QTH [A-Z]+ )"))) << over;
      EXPECT_TRUE(std::regex_search(over, std::regex(R"( HW\? \[AR\] \S+ DE \S+ (?:\[KN\]|K)$)"))) << over;
      cut += over.find("RST 5NN") != std::string::npos ? 1 : 0;
      uncut += over.find("RST 599") != std::string::npos ? 1 : 0;
      (over.find("[BT]") != std::string::npos ? parted : unparted) += 1;
      rigs += over.find(" RIG ") != std::string::npos ? 1 : 0;
      weather += over.find(" WX ") != std::string::npos ? 1 : 0;
    }
    // Over 4 ends with 73 and [SK] before the calls, and over 5 is the other station's final
    // reply.
    EXPECT_TRUE(std::regex_search(overs[4], std::regex(" 73 \\[SK\\] " + b + " DE " + a + "$"))) << overs[4];
    EXPECT_TRUE(
        std::regex_search(overs[5], std::regex("^" + a + " DE " + b + " R TNX [A-Z]+ 73 GL \\[SK\\]")))
        << overs[5];
  }
  // Habits and topics differ from operator to operator.
  EXPECT_GT(cut, kQsos / 8);
  EXPECT_GT(uncut, kQsos / 8);
  // The counts are made over both exchange overs of each QSO, 600 in all, so more than kQsos here
  // means more than half use [BT].
  EXPECT_GT(parted, kQsos);
  EXPECT_GT(unparted, kQsos / 8);
  EXPECT_GT(rigs, kQsos / 2);
  EXPECT_GT(weather, kQsos / 2);
}

// One contest keeps one exchange: serial numbers or CQ zones, and a zone is
// that of the station's town.
TEST(ContestExchanges, AreCallReportAndSerialOrZone) {
  // Each exchange is a call, a report of 5NN or 599, and a number whose figures may be cut.
  const std::regex exchange(R"((\S+) (5NN|599) ([0-9NT]+))");
  std::set<bool> kinds;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    learning::SeededRandom random(seed);
    const std::vector<std::string> exchanges = learning::ContestExchanges(random, 50);
    ASSERT_EQ(exchanges.size(), 50u);
    std::set<bool> zonesHere;
    for (const std::string& line : exchanges) {
      ExpectSendable(line);
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, exchange)) << line;
      std::string figures = m[3];
      // Cut figures are turned back to digits before parsing, so TT7 reads as 7.
      for (char& c : figures) c = c == 'N' ? '9' : c == 'T' ? '0' : c;
      const int number = std::stoi(figures);
      const std::set<int> zones = ZonesOf(learning::OperatingCountry(m[1].str()));
      // A padded serial (007) or one over 40 cannot be a zone.
      const bool zone = figures.size() <= 2 && figures[0] != '0' && zones.contains(number);
      zonesHere.insert(zone);
      EXPECT_GE(number, 1) << line;
      EXPECT_LE(number, 800) << line;
    }
    // Serials now and then fall on the zone's figures; zones always do.
    if (!zonesHere.contains(false)) kinds.insert(true);
    if (zonesHere.contains(false)) kinds.insert(false);
  }
  EXPECT_EQ(kinds.size(), 2u) << "some contests by serial, some by zone";
}

TEST(TrafficLines, AreTheSameFromOneSeedAndSendable) {
  struct Case {
    TrafficKind kind;
    int count;
    std::size_t lines;
  };
  // A count of 3 QSOs gives 18 lines, six overs each, while calls and contest lines give one line
  // per count.
  for (const Case c : {Case{TrafficKind::kCalls, 30, 30}, Case{TrafficKind::kQso, 3, 18},
                       Case{TrafficKind::kContest, 25, 25}}) {
    const auto draw = [&](std::uint64_t seed) {
      learning::SeededRandom random(seed);
      return learning::TrafficLines(c.kind, c.count, random);
    };
    const std::vector<std::string> lines = draw(5);
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines, draw(5));
    // Another seed must give different lines.
    EXPECT_NE(lines, draw(6));
    for (const std::string& line : lines) ExpectSendable(line);
  }
}

TEST(NextOver, GivesOneStationsOverOfEachKind) {
  learning::SeededRandom random(31);
  std::set<std::string> contestShapes;
  for (int i = 0; i < 200; ++i) {
    const std::string call = learning::NextOver(random, TrafficKind::kCalls);
    // A kCalls over is a bare call, whose home country must be known.
    EXPECT_FALSE(learning::HomeCountry(call).empty()) << call;
    const std::string over = learning::NextOver(random, TrafficKind::kQso);
    ExpectSendable(over);
    EXPECT_NE(over.find(" DE "), std::string::npos) << over;
    const std::string contest = learning::NextOver(random, TrafficKind::kContest);
    ExpectSendable(contest);
    // Contest overs take one of four shapes: CQ TEST, a TU, a lone call, or an exchange. All four
    // must turn up within 200 draws.
    if (contest.starts_with("CQ TEST "))
      contestShapes.insert("CQ");
    else if (contest.starts_with("TU "))
      contestShapes.insert("TU");
    else if (contest.find(' ') == std::string::npos)
      contestShapes.insert("call");
    else
      contestShapes.insert("exchange");
  }
  EXPECT_EQ(contestShapes.size(), 4u);
}

}  // namespace
