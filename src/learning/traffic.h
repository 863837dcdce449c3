#pragma once
// What is heard on the bands, as texts to send: callsigns, rag-chew QSOs and
// contest exchanges. Every station is made from a callsign of the ladder's
// shapes, with a name of its country's language and a town whose CQ zone it
// gives in a contest. Operators have habits: some cut their numbers (5NN for
// 599, T for a nought), some end an over with [KN] and others with K, some
// part their topics with [BT]. Texts are upper case with prosigns in
// brackets, as practice files write them ([BT], [AR], [KN], [SK]), and hold
// only characters the trainer sends.
//
// Draws go through SeededRandom's whole-number ranges only, so a seed gives
// the same traffic everywhere.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "learning/random_source.h"

namespace learning {

enum class TrafficKind { kCalls, kQso, kContest };

// The towns stations are put in, a few for each country of the prefix table,
// with their CQ zones and the language their operators are named in.
enum class Tongue {
  kEnglish,
  kGerman,
  kFrench,
  kItalian,
  kSpanish,
  kPortuguese,
  kRussian,
  kSlavic,
  kNordic,
  kDutch,
  kJapanese,
  kAsian,
  kOther
};
struct Town {
  std::string_view country;  // as ItuPrefix::country
  std::string_view name;
  int zone;
  Tongue tongue;
};
std::span<const Town> Towns();

struct Station {
  std::string call;
  std::string name;
  std::string qth;  // where it is operated from: abroad, the host country's town
  int zone = 0;     // the CQ zone of that town
};
Station NextStation(SeededRandom& random);

// The country (as ItuPrefix::country) a call is operated from: the host's
// for DL/G3ABC and G3ABC/DL, else its own. Empty for no call of the table.
std::string_view OperatingCountry(std::string_view call);
// Its home country, whatever prefix is put before or after it.
std::string_view HomeCountry(std::string_view call);

// Figures as an operator who cuts them sends them: 9 as N and 0 as T
// ("599" -> "5NN", "007" -> "TT7").
std::string CutFigures(std::string_view figures);

// One whole QSO between a station calling CQ and one answering: its overs
// in turn, from the CQ to the last [SK].
std::vector<std::string> QsoOvers(SeededRandom& random);

// `count` exchanges of one contest as they are logged: the station's call,
// its report (5NN) and either its serial number or its CQ zone, the contest
// choosing which.
std::vector<std::string> ContestExchanges(SeededRandom& random, int count);

// `count` items of a kind, one a line: callsigns, the overs of whole QSOs,
// or a contest's exchanges.
std::vector<std::string> TrafficLines(TrafficKind kind, int count, SeededRandom& random);

// What one station sends in one over, for a station heard on the band: a
// callsign, one over of a QSO, or a contest station's CQ, call, exchange or
// thanks.
std::string NextOver(SeededRandom& random, TrafficKind kind);

}  // namespace learning
