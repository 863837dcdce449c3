/*
 * Generates practice traffic from a SeededRandom: bare callsigns, whole QSOs as lists of overs,
 * and contest exchanges, so one seed replays the same lines. A Station is built from a drawn call.
 * The call is split at strokes into a home call and an optional host prefix, and each part is
 * matched against the ITU prefix table. The home country's first town sets the tongue of the
 * operator's name, and the operating country gives the town, its QTH and its zone. Each operator
 * also draws Habits, which an Over reads as it joins topics and closes. Several draws happen only
 * on some branches, so reordering any draw changes what a stored seed produces.
 */
#include "learning/traffic.h"

#include <algorithm>
#include <array>
#include <span>

#include "learning/callsigns.h"

namespace learning {

namespace {

// clang-format off
constexpr std::array kTowns{
    Town{"US", "BOSTON", 5, Tongue::kEnglish},       Town{"US", "ATLANTA", 5, Tongue::kEnglish},
    Town{"US", "CHICAGO", 4, Tongue::kEnglish},      Town{"US", "DENVER", 4, Tongue::kEnglish},
    Town{"US", "DALLAS", 4, Tongue::kEnglish},       Town{"US", "SEATTLE", 3, Tongue::kEnglish},
    Town{"US", "PHOENIX", 3, Tongue::kEnglish},      Town{"GB", "LONDON", 14, Tongue::kEnglish},
    Town{"GB", "LEEDS", 14, Tongue::kEnglish},       Town{"GB", "GLASGOW", 14, Tongue::kEnglish},
    Town{"FR", "PARIS", 14, Tongue::kFrench},        Town{"FR", "LYON", 14, Tongue::kFrench},
    Town{"FR", "NANTES", 14, Tongue::kFrench},       Town{"IT", "ROME", 15, Tongue::kItalian},
    Town{"IT", "MILAN", 15, Tongue::kItalian},       Town{"IT", "TURIN", 15, Tongue::kItalian},
    Town{"RU", "MOSCOW", 16, Tongue::kRussian},      Town{"RU", "SAMARA", 16, Tongue::kRussian},
    Town{"RU", "OMSK", 17, Tongue::kRussian},        Town{"RU", "NOVOSIBIRSK", 18, Tongue::kRussian},
    Town{"RU", "VLADIVOSTOK", 19, Tongue::kRussian}, Town{"DE", "BERLIN", 14, Tongue::kGerman},
    Town{"DE", "MUNICH", 14, Tongue::kGerman},       Town{"DE", "HAMBURG", 14, Tongue::kGerman},
    Town{"DE", "COLOGNE", 14, Tongue::kGerman},      Town{"NL", "AMSTERDAM", 14, Tongue::kDutch},
    Town{"NL", "UTRECHT", 14, Tongue::kDutch},       Town{"ON", "BRUSSELS", 14, Tongue::kDutch},
    Town{"ON", "GHENT", 14, Tongue::kDutch},         Town{"EA", "MADRID", 14, Tongue::kSpanish},
    Town{"EA", "SEVILLE", 14, Tongue::kSpanish},     Town{"EA", "VALENCIA", 14, Tongue::kSpanish},
    Town{"CT", "LISBON", 14, Tongue::kPortuguese},   Town{"CT", "PORTO", 14, Tongue::kPortuguese},
    Town{"OK", "PRAGUE", 15, Tongue::kSlavic},       Town{"OK", "BRNO", 15, Tongue::kSlavic},
    Town{"OM", "BRATISLAVA", 15, Tongue::kSlavic},   Town{"OM", "KOSICE", 15, Tongue::kSlavic},
    Town{"SP", "WARSAW", 15, Tongue::kSlavic},       Town{"SP", "KRAKOW", 15, Tongue::kSlavic},
    Town{"SP", "GDANSK", 15, Tongue::kSlavic},       Town{"OH", "HELSINKI", 15, Tongue::kNordic},
    Town{"OH", "TAMPERE", 15, Tongue::kNordic},      Town{"SM", "STOCKHOLM", 14, Tongue::kNordic},
    Town{"SM", "GOTHENBURG", 14, Tongue::kNordic},   Town{"LA", "OSLO", 14, Tongue::kNordic},
    Town{"LA", "BERGEN", 14, Tongue::kNordic},       Town{"OZ", "COPENHAGEN", 14, Tongue::kNordic},
    Town{"OZ", "AARHUS", 14, Tongue::kNordic},       Town{"ES", "TALLINN", 15, Tongue::kOther},
    Town{"YL", "RIGA", 15, Tongue::kOther},          Town{"LY", "VILNIUS", 15, Tongue::kOther},
    Town{"LY", "KAUNAS", 15, Tongue::kOther},        Town{"YO", "BUCHAREST", 20, Tongue::kOther},
    Town{"YO", "CLUJ", 20, Tongue::kOther},          Town{"LZ", "SOFIA", 20, Tongue::kSlavic},
    Town{"LZ", "VARNA", 20, Tongue::kSlavic},        Town{"HA", "BUDAPEST", 15, Tongue::kOther},
    Town{"HA", "DEBRECEN", 15, Tongue::kOther},      Town{"HB", "ZURICH", 14, Tongue::kGerman},
    Town{"HB", "BERN", 14, Tongue::kGerman},         Town{"HB", "GENEVA", 14, Tongue::kFrench},
    Town{"UR", "KYIV", 16, Tongue::kRussian},        Town{"UR", "LVIV", 16, Tongue::kRussian},
    Town{"UR", "ODESA", 16, Tongue::kRussian},       Town{"EW", "MINSK", 16, Tongue::kRussian},
    Town{"JP", "TOKYO", 25, Tongue::kJapanese},      Town{"JP", "OSAKA", 25, Tongue::kJapanese},
    Town{"JP", "SAPPORO", 25, Tongue::kJapanese},    Town{"BG", "BEIJING", 24, Tongue::kAsian},
    Town{"BG", "SHANGHAI", 24, Tongue::kAsian},      Town{"HL", "SEOUL", 25, Tongue::kAsian},
    Town{"HL", "BUSAN", 25, Tongue::kAsian},         Town{"VK", "SYDNEY", 30, Tongue::kEnglish},
    Town{"VK", "MELBOURNE", 30, Tongue::kEnglish},   Town{"VK", "PERTH", 29, Tongue::kEnglish},
    Town{"ZL", "AUCKLAND", 32, Tongue::kEnglish},    Town{"ZL", "WELLINGTON", 32, Tongue::kEnglish},
    Town{"VU", "DELHI", 22, Tongue::kOther},         Town{"VU", "MUMBAI", 22, Tongue::kOther},
    Town{"YB", "JAKARTA", 28, Tongue::kAsian},       Town{"CA", "TORONTO", 4, Tongue::kEnglish},
    Town{"CA", "CALGARY", 4, Tongue::kEnglish},      Town{"CA", "VANCOUVER", 3, Tongue::kEnglish},
    Town{"CA", "HALIFAX", 5, Tongue::kEnglish},      Town{"XE", "GUADALAJARA", 6, Tongue::kSpanish},
    Town{"XE", "MONTERREY", 6, Tongue::kSpanish},    Town{"PY", "CURITIBA", 11, Tongue::kPortuguese},
    Town{"PY", "RECIFE", 11, Tongue::kPortuguese},   Town{"LU", "CORDOBA", 13, Tongue::kSpanish},
    Town{"LU", "ROSARIO", 13, Tongue::kSpanish},     Town{"CE", "SANTIAGO", 12, Tongue::kSpanish},
    Town{"ZS", "JOHANNESBURG", 38, Tongue::kEnglish}, Town{"ZS", "DURBAN", 38, Tongue::kEnglish},
    Town{"9A", "ZAGREB", 15, Tongue::kSlavic},       Town{"9A", "SPLIT", 15, Tongue::kSlavic},
    Town{"4X", "HAIFA", 20, Tongue::kOther},         Town{"4Z", "JERUSALEM", 20, Tongue::kOther},
    Town{"3D", "SUVA", 32, Tongue::kEnglish},        Town{"5B", "NICOSIA", 20, Tongue::kOther},
    Town{"5B", "LIMASSOL", 20, Tongue::kOther},      Town{"9H", "VALLETTA", 15, Tongue::kOther},
    Town{"9K", "KUWAIT", 21, Tongue::kOther},        Town{"4L", "TBILISI", 21, Tongue::kOther},
    Town{"9M", "PENANG", 28, Tongue::kAsian},        Town{"3V", "TUNIS", 33, Tongue::kOther},
    Town{"5Z", "NAIROBI", 37, Tongue::kEnglish},     Town{"KH6", "HONOLULU", 31, Tongue::kEnglish},
    Town{"KL7", "ANCHORAGE", 1, Tongue::kEnglish},   Town{"KP4", "PONCE", 8, Tongue::kSpanish},
};
// clang-format on

struct Names {
  Tongue tongue;
  std::string_view names;  // separated by blanks
};
// AnyName falls back to the last list, here kOther, when a tongue has no entry. Names must be
// separated by single blanks, with none at either end, for AnyWord to split them correctly.
constexpr std::array kNames{
    Names{Tongue::kEnglish, "JOHN BOB MIKE DAVE TOM STEVE JIM BILL PAUL GARY"},
    Names{Tongue::kGerman, "HANS KLAUS PETER UWE JUERGEN WOLF DIETER FRANK"},
    Names{Tongue::kFrench, "JEAN PIERRE MICHEL ALAIN LUC"},
    Names{Tongue::kItalian, "MARIO LUIGI GIANNI PAOLO FRANCO"},
    Names{Tongue::kSpanish, "JOSE JUAN CARLOS LUIS PACO"},
    Names{Tongue::kPortuguese, "JOAO PEDRO RUI PAULO"},
    Names{Tongue::kRussian, "IVAN YURI SERGEI VLAD OLEG ALEX"},
    Names{Tongue::kSlavic, "JAN PAVEL PIOTR TOMAS JIRI IVO"},
    Names{Tongue::kNordic, "OLE LARS ERIK JUHA PEKKA"},
    Names{Tongue::kDutch, "JAN PIET KEES WIM"},
    Names{Tongue::kJapanese, "TARO KEN HIRO YOSHI MASA"},
    Names{Tongue::kAsian, "LI WANG KIM PARK BUDI"},
    Names{Tongue::kOther, "ALEX PETER DAVID MARK ANDY NICK"},
};

struct Rig {
  std::string_view name;
  int watts;
};
// Watts of 100 or more make a rig eligible for the occasional 500 W in StationInfo.
constexpr std::array kRigs{
    Rig{"IC7300", 100}, Rig{"IC7610", 100}, Rig{"IC705", 10},   Rig{"K3", 100},  Rig{"K4", 100},
    Rig{"KX2", 10},     Rig{"FT991A", 100}, Rig{"FTDX10", 100}, Rig{"FT817", 5}, Rig{"TS590", 100},
    Rig{"TS890", 100},  Rig{"QCX", 5},      Rig{"HOMEBREW", 5},
};
constexpr std::array<std::string_view, 12> kAntennas{"DIPOLE",   "INV V", "VERTICAL", "GP",
                                                     "3EL YAGI", "YAGI",  "EFHW",     "LOOP",
                                                     "WINDOM",   "G5RV",  "HEXBEAM",  "LONG WIRE"};
constexpr std::array<std::string_view, 8> kWeather{"SUNNY", "CLOUDY", "RAIN",  "SNOW",
                                                   "FOG",   "WINDY",  "CLEAR", "OVERCAST"};
constexpr std::array<std::string_view, 3> kGreetings{"GM", "GA", "GE"};
constexpr std::array<std::string_view, 5> kThanks{"TNX FER NICE QSO", "TNX FER FB QSO",
                                                  "TNX FER QSO ES HPE CUAGN", "TNX FER QSO GL ES GUD DX",
                                                  "TNX FER QSO CUL"};
// Reports heard on a fair band, the strong ones most.
constexpr std::array<std::string_view, 7> kReports{"599", "599", "589", "579", "569", "559", "449"};

// Even pick by Below(N). N is fixed by the array type, and each array used here is non-empty.
template <typename T, std::size_t N>
const T& Any(SeededRandom& random, const std::array<T, N>& items) {
  return items[random.Below(N)];
}

// Counts words as blanks plus one, then skips `which` blanks to find the start of the chosen word.
// For "JAN PIET KEES WIM", count is 4; with which = 2, from moves to 4 and then to 9, and the word
// ends at the next blank, at 13, giving "KEES". For the last word find returns npos, and substr
// cuts the word off at the end of the string.
std::string_view AnyWord(SeededRandom& random, std::string_view words) {
  const auto count = static_cast<std::uint64_t>(std::count(words.begin(), words.end(), ' ') + 1);
  std::uint64_t which = random.Below(count);
  std::size_t from = 0;
  while (which-- > 0) from = words.find(' ', from) + 1;
  return words.substr(from, words.find(' ', from) - from);
}

// The country of a call or a host prefix: the longest prefix of the table it
// starts with, followed by a digit or nothing.
std::string_view CountryOfPart(std::string_view part) {
  // Checks every prefix in the table and keeps the longest match; of two equal-length matches, the
  // first found stays. A table entry "K" is skipped for "KH6ABC", because the character after it,
  // 'H', is not a digit. A part that matches nothing gives an empty country.
  const ItuPrefix* found = nullptr;
  for (const ItuPrefix& p : ItuPrefixes()) {
    if (!part.starts_with(p.prefix)) continue;
    const bool ends = part.size() == p.prefix.size();
    if (!ends && (part[p.prefix.size()] < '0' || part[p.prefix.size()] > '9')) continue;
    if (found == nullptr || p.prefix.size() > found->prefix.size()) found = &p;
  }
  return found == nullptr ? std::string_view{} : found->country;
}

// A home call has letters after its digit; a host prefix (DL, HB9) does not,
// nor do /P, /M and /QRP.
bool IsHomeCall(std::string_view part) {
  // "DL1ABC" is a home call: it ends in a letter and holds a digit. "HB9" ends in a digit, and "P"
  // has no digit, so neither is.
  return !part.empty() && part.back() >= 'A' && part.back() <= 'Z' &&
         part.find_first_of("0123456789") != std::string_view::npos && part != "QRP";
}

struct CallParts {
  std::string_view home;
  std::string_view host;
};
// Splits at each '/' and classifies each piece; a later piece of the same kind overwrites an
// earlier one. "HB9/DL1ABC/P" gives host "HB9" and home "DL1ABC", and the "P" is dropped. When no
// stroke is left, substr with npos takes the rest of the call.
CallParts Parts(std::string_view call) {
  CallParts parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t stroke = call.find('/', from);
    const std::string_view part =
        call.substr(from, stroke == std::string_view::npos ? stroke : stroke - from);
    if (IsHomeCall(part)) {
      parts.home = part;
    } else if (part != "P" && part != "M" && part != "QRP") {
      parts.host = part;
    }
    if (stroke == std::string_view::npos) return parts;
    from = stroke + 1;
  }
}

// Gathers every town of the country and draws one evenly. A country with no town, including the
// empty country of an unmatched call, gets the table's first town without any draw, which leaves
// the generator one step behind the other case.
const Town& AnyTown(SeededRandom& random, std::string_view country) {
  std::vector<const Town*> towns;
  for (const Town& town : kTowns) {
    if (town.country == country) towns.push_back(&town);
  }
  // Every country of the prefix table has towns; a stray call gets the first.
  if (towns.empty()) return kTowns.front();
  return *towns[random.Below(towns.size())];
}

// Uses the tongue of the country's first town in the table, so a country with towns of several
// tongues always gets the first one: HB gives German, from ZURICH, never French. A country with no
// town gives kOther.
Tongue TongueOf(std::string_view country) {
  for (const Town& town : kTowns) {
    if (town.country == country) return town.tongue;
  }
  return Tongue::kOther;
}

std::string_view AnyName(SeededRandom& random, Tongue tongue) {
  for (const Names& names : kNames) {
    if (names.tongue == tongue) return AnyWord(random, names.names);
  }
  return AnyWord(random, kNames.back().names);
}

// How one operator sends: kept for the whole QSO or contest.
struct Habits {
  bool cuts;    // 5NN, TT7
  bool kn;      // [KN] at the end of an over to one station, else K
  bool bt;      // [BT] between topics, else nothing
  int repeats;  // name and QTH given this many times
};
// Four draws in a fixed order: cut figures with chance 1/2, [KN] with 7/10, [BT] with 8/10, and 1
// or 2 repeats with equal chance.
Habits AnyHabits(SeededRandom& random) {
  Habits habits{};
  habits.cuts = random.Below(2) == 0;
  habits.kn = random.Below(10) < 7;
  habits.bt = random.Below(10) < 8;
  habits.repeats = 1 + static_cast<int>(random.Below(2));
  return habits;
}

// Any count of 1 or less gives the word once; Repeated("CQ", 3) gives "CQ CQ CQ".
std::string Repeated(std::string_view word, int times) {
  std::string text(word);
  for (int i = 1; i < times; ++i) text += " " + std::string(word);
  return text;
}

// An over built topic by topic, parted as the operator parts them.
class Over {
 public:
  // The Over holds a reference to the Habits, so they must outlive the Over; in QsoOvers they are
  // locals of the same function.
  explicit Over(const Habits& habits) : habits_(habits) {}
  Over& Add(std::string_view words) {
    if (!text_.empty()) text_ += ' ';
    text_ += words;
    return *this;
  }
  // Only Topic counts topics. [BT] goes before every topic but the first, and only for an operator
  // whose habits have it. Calls added with Add never get one.
  Over& Topic(std::string_view words) {
    if (topics_++ > 0 && habits_.bt) Add("[BT]");
    return Add(words);
  }
  // The end of an over to the other station: [AR], the calls, [KN] or K.
  std::string To(const Station& other, const Station& self) {
    // Returns a copy of the text, so the Over can still be added to afterwards.
    Add("[AR]").Add(other.call).Add("DE").Add(self.call).Add(habits_.kn ? "[KN]" : "K");
    return text_;
  }
  std::string Text() const { return text_; }

 private:
  const Habits& habits_;
  std::string text_;
  int topics_ = 0;
};

// With cut figures, "599" is sent as "5NN".
std::string Report(SeededRandom& random, const Habits& habits) {
  const std::string report(Any(random, kReports));
  return habits.cuts ? CutFigures(report) : report;
}

// A rig of 100 W or more is sent as 500 W one time in ten. For smaller rigs the && skips that
// draw, so the antenna comes from an earlier step of the generator.
void StationInfo(SeededRandom& random, Over& over) {
  const Rig& rig = Any(random, kRigs);
  const int watts = rig.watts >= 100 && random.Below(10) == 0 ? 500 : rig.watts;
  over.Topic("RIG " + std::string(rig.name) + " PWR " + std::to_string(watts) + "W ANT " +
             std::string(Any(random, kAntennas)));
}

void Weather(SeededRandom& random, Over& over) {
  const std::string_view weather = Any(random, kWeather);
  // No snow in the heat.
  const int celsius =
      weather == "SNOW" ? static_cast<int>(random.Below(12)) - 10 : static_cast<int>(random.Below(41)) - 5;
  over.Topic("WX " + std::string(weather) + " TEMP " + std::to_string(celsius) + "C");
}

// Serial numbers run from 1 to 800. With padding, 7 becomes "007", and cut figures turn that into
// "TT7".
std::string Serial(SeededRandom& random, const Habits& habits, bool padded) {
  std::string serial = std::to_string(1 + random.Below(800));
  if (padded && serial.size() < 3) serial.insert(0, 3 - serial.size(), '0');
  return habits.cuts ? CutFigures(serial) : serial;
}

std::string Zone(int zone, const Habits& habits) {
  const std::string figures = std::to_string(zone);
  return habits.cuts ? CutFigures(figures) : figures;
}

}  // namespace

std::span<const Town> Towns() { return kTowns; }

// A host prefix, when present, sets where the station operates. For "DL1ABC/HB9" that is the
// country of HB9, while HomeCountry gives the country of DL1ABC.
std::string_view OperatingCountry(std::string_view call) {
  const CallParts parts = Parts(call);
  return CountryOfPart(parts.host.empty() ? parts.home : parts.host);
}

std::string_view HomeCountry(std::string_view call) { return CountryOfPart(Parts(call).home); }

// Draws the call, then the name, then the town. The name follows the home country's tongue, and
// the QTH and zone follow the country of operation.
Station NextStation(SeededRandom& random) {
  Station station;
  station.call = NextCallsign(random);
  station.name = AnyName(random, TongueOf(HomeCountry(station.call)));
  const Town& town = AnyTown(random, OperatingCountry(station.call));
  station.qth = town.name;
  station.zone = town.zone;
  return station;
}

// Only 9 and 0 are cut, to N and T; all other characters pass through unchanged.
std::string CutFigures(std::string_view figures) {
  std::string cut(figures);
  for (char& c : cut) {
    if (c == '9') c = 'N';
    if (c == '0') c = 'T';
  }
  return cut;
}

// One QSO in six overs, in this order: a calls CQ, b answers, a's first over, b's reply, a's
// closing with [SK], and b's last. Both stations and their habits are drawn before any text is
// built.
std::vector<std::string> QsoOvers(SeededRandom& random) {
  const Station a = NextStation(random);
  const Station b = NextStation(random);
  const Habits ha = AnyHabits(random);
  const Habits hb = AnyHabits(random);
  const std::string_view greeting = Any(random, kGreetings);
  std::vector<std::string> overs;

  // a gives 2 or 3 CQs and repeats his call the same number of times; "PSE K" comes one time in
  // five.
  const int cqs = 2 + static_cast<int>(random.Below(2));
  overs.push_back(Repeated("CQ", cqs) + " DE " + Repeated(a.call, cqs) +
                  (random.Below(5) == 0 ? " PSE K" : " K"));
  overs.push_back(a.call + " DE " + Repeated(b.call, 2) + (random.Below(2) == 0 ? " [AR]" : " K"));

  Over first(ha);
  first.Add(b.call).Add("DE").Add(a.call);
  first.Topic(std::string(greeting) + " OM TNX FER CALL");
  // Each report is the one the sender gives the other station, sent twice in the sender's style of
  // figures.
  const std::string toB = Report(random, ha);
  first.Topic("UR RST " + Repeated(toB, 2));
  first.Topic("NAME " + Repeated(a.name, ha.repeats));
  first.Topic("QTH " + Repeated(a.qth, ha.repeats));
  first.Topic("HW?");
  overs.push_back(first.To(b, a));

  Over second(hb);
  second.Add(a.call).Add("DE").Add(b.call);
  second.Topic("R " + std::string(greeting) + " " + a.name + " TNX FER RPT");
  const std::string toA = Report(random, hb);
  second.Topic("UR RST " + Repeated(toA, 2));
  second.Topic("NAME " + Repeated(b.name, hb.repeats));
  second.Topic("QTH " + Repeated(b.qth, hb.repeats));
  // Station details and weather are optional topics in the second and third overs, each drawn only
  // when its chance comes up.
  if (random.Below(10) < 8) StationInfo(random, second);
  if (random.Below(10) < 7) Weather(random, second);
  second.Topic("HW?");
  overs.push_back(second.To(a, b));

  Over third(ha);
  third.Add(b.call).Add("DE").Add(a.call);
  third.Topic("R FB " + b.name + " TNX FER INFO");
  if (random.Below(10) < 7) StationInfo(random, third);
  if (random.Below(2) == 0) Weather(random, third);
  third.Topic(std::string(Any(random, kThanks)) + " 73");
  // [SK] and the calls are added with Add rather than Topic, so no [BT] comes before them.
  third.Add("[SK]").Add(b.call).Add("DE").Add(a.call);
  overs.push_back(third.Text());

  Over last(hb);
  last.Add(a.call).Add("DE").Add(b.call).Add("R TNX " + a.name + " 73 GL [SK]");
  if (random.Below(2) == 0) last.Add("E E");
  overs.push_back(last.Text());
  return overs;
}

std::vector<std::string> ContestExchanges(SeededRandom& random, int count) {
  // Serial numbers or zones are chosen once for the whole batch, as one contest uses one kind.
  // Each exchange gets a new station and its own habits. The report is "599" one time in ten and
  // "5NN" otherwise, whatever that station's habits are. A zone of 20 with cut figures reads "2T".
  const bool serials = random.Below(2) == 0;
  std::vector<std::string> exchanges;
  for (int i = 0; i < count; ++i) {
    const Station station = NextStation(random);
    const Habits habits = AnyHabits(random);
    const std::string report = random.Below(10) == 0 ? "599" : "5NN";
    const bool padded = random.Below(10) < 6;
    exchanges.push_back(station.call + " " + report + " " +
                        (serials ? Serial(random, habits, padded) : Zone(station.zone, habits)));
  }
  return exchanges;
}

// For calls and contests, count is the number of lines. For QSOs it is the number of whole QSOs,
// each adding six overs, so 2 gives 12 lines. A count of zero or less gives no lines.
std::vector<std::string> TrafficLines(TrafficKind kind, int count, SeededRandom& random) {
  std::vector<std::string> lines;
  switch (kind) {
    case TrafficKind::kCalls:
      for (int i = 0; i < count; ++i) lines.push_back(NextCallsign(random));
      break;
    case TrafficKind::kQso:
      for (int i = 0; i < count; ++i) {
        for (std::string& over : QsoOvers(random)) lines.push_back(std::move(over));
      }
      break;
    case TrafficKind::kContest: lines = ContestExchanges(random, count); break;
  }
  return lines;
}

// Draws a single line. For QSOs it builds a whole QSO and returns one of its overs at random. For
// contests it returns one of four shapes, and the exchange shape builds its line from a new
// station of its own. A kind outside the enumeration gives an empty line.
std::string NextOver(SeededRandom& random, TrafficKind kind) {
  switch (kind) {
    case TrafficKind::kCalls: return NextCallsign(random);
    case TrafficKind::kQso: {
      const std::vector<std::string> overs = QsoOvers(random);
      return overs[random.Below(overs.size())];
    }
    case TrafficKind::kContest: {
      const Station station = NextStation(random);
      switch (random.Below(4)) {
        case 0: return "CQ TEST " + Repeated(station.call, 2);
        case 1: return station.call;
        case 2: return "TU " + station.call;
        default: return ContestExchanges(random, 1).front();
      }
    }
  }
  return "";
}

}  // namespace learning
