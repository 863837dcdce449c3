/*
 * Builds the one line the sending drill shows, from a SeededRandom seeded by the caller, so a seed
 * gives the same line again. SendingText picks one of four builders by material. Koch groups and
 * words depend on the lesson, which is first brought into range by ClampLesson; callsigns and
 * contact lines ignore it. Each builder joins its pieces with single spaces, and all draws go
 * through the one generator in a fixed order, so adding, removing or reordering a draw changes the
 * line that every stored seed gives.
 */
#include "learning/sending_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "learning/callsigns.h"
#include "learning/koch.h"
#include "learning/random_source.h"

namespace learning {
namespace {

// Pieces per line. Each piece is drawn on its own, so the same group, word or call can come twice
// in a line.
constexpr int kKochGroups = 4;
constexpr int kWordsDrawn = 6;
constexpr int kCallsDrawn = 4;
// Words that use only the lesson's symbols are drawn while there are at
// least this many; fewer would repeat the same two or three.
constexpr std::size_t kFewestWords = 8;

// Short words common in plain language and in contacts on the air.
constexpr std::array<std::string_view, 96> kWords{
    "THE",   "AND",    "FOR",    "ARE",   "BUT",      "NOT",     "YOU",     "ALL",     "ANY",    "CAN",
    "HAD",   "HER",    "WAS",    "ONE",   "OUR",      "OUT",     "DAY",     "GET",     "HAS",    "HIM",
    "HIS",   "HOW",    "MAN",    "NEW",   "NOW",      "OLD",     "SEE",     "TWO",     "WAY",    "WHO",
    "BOY",   "DID",    "ITS",    "LET",   "PUT",      "SAY",     "SHE",     "TOO",     "USE",    "RIG",
    "ANT",   "WIRE",   "NAME",   "HERE",  "GOOD",     "FINE",    "CALL",    "TEST",    "POWER",  "RADIO",
    "WATT",  "KEY",    "SUN",    "RAIN",  "SNOW",     "WIND",    "COLD",    "WARM",    "HOME",   "WORK",
    "TIME",  "SOON",   "LATE",   "EARLY", "NIGHT",    "MORNING", "EVENING", "THANKS",  "AGAIN",  "BAND",
    "NOISE", "SIGNAL", "STRONG", "WEAK",  "COPY",     "SEND",    "SLOW",    "FAST",    "HAND",   "TREE",
    "ROOF",  "TOWER",  "DIPOLE", "LOOP",  "VERTICAL", "BEAM",    "CLUB",    "CONTEST", "FRIEND", "WORLD",
    "CITY",  "TOWN",   "RIVER",  "LAKE",  "HILL",     "PARK",
};

constexpr std::array<std::string_view, 24> kNames{
    "JOHN", "BOB",  "ANN",  "MARY", "TOM",  "SUE",  "JIM",  "LIZ", "PETE", "JOE",  "KATE", "DAN",
    "HANS", "ERIK", "LARS", "YUKI", "IVAN", "OLGA", "LUIS", "ANA", "PAUL", "RITA", "MIKE", "EVA",
};

constexpr std::array<std::string_view, 6> kReports{"599", "579", "589", "559", "449", "339"};

// Even pick by Below(size). The container must not be empty, because Below(0) returns 0 and that
// index would then be read.
template <typename Items>
std::string_view Pick(const Items& items, SeededRandom& random) {
  return items[static_cast<std::size_t>(random.Below(items.size()))];
}

// KochGroups draws the four groups; they are joined with one space and nothing at either end.
std::string KochText(int lesson, SeededRandom& random) {
  std::string text;
  for (const std::string& group : KochGroups(lesson, kKochGroups, random)) {
    if (!text.empty()) text += ' ';
    text += group;
  }
  return text;
}

// A word is kept only if every one of its letters appears in the lesson's symbols. If a lesson's
// symbols cover, say, five of the words, the list is replaced by all 96, so the line may hold
// symbols the student has not met yet. Either way the list is never empty, which Pick needs.
std::string WordsText(int lesson, SeededRandom& random) {
  const std::string_view known = LessonSymbols(lesson);
  std::vector<std::string_view> words;
  for (const std::string_view word : kWords) {
    if (std::all_of(word.begin(), word.end(),
                    [&](char c) { return known.find(c) != std::string_view::npos; }))
      words.push_back(word);
  }
  if (words.size() < kFewestWords) words.assign(kWords.begin(), kWords.end());
  std::string text;
  for (int i = 0; i < kWordsDrawn; ++i) {
    if (!text.empty()) text += ' ';
    text += Pick(words, random);
  }
  return text;
}

std::string CallsText(SeededRandom& random) {
  std::string text;
  for (int i = 0; i < kCallsDrawn; ++i) {
    if (!text.empty()) text += ' ';
    text += NextCallsign(random);
  }
  return text;
}

// Both calls, the name and the report are drawn before the template is chosen. The generator
// therefore advances the same way whichever line comes out, even for the CQ line, which uses only
// the first call.
std::string ContactText(SeededRandom& random) {
  const std::string mine = NextCallsign(random);
  const std::string theirs = NextCallsign(random);
  const std::string name(Pick(kNames, random));
  const std::string report(Pick(kReports, random));
  switch (random.Below(5)) {
    case 0: return "CQ CQ CQ DE " + mine + " " + mine + " K";
    case 1: return theirs + " DE " + mine + " GM UR RST " + report + " " + report + " +";
    case 2: return "R TNX " + name + " UR RST " + report + " NAME " + name + " HW?";
    case 3: return theirs + " DE " + mine + " FB OM RIG HR 100W ANT DIPOLE =";
    default: return "TNX FER QSO " + name + " 73 ES GL " + theirs + " DE " + mine + " _";
  }
}

}  // namespace

// A value outside the enumeration falls through the switch and gets an empty name.
std::string_view MaterialName(SendingMaterial material) {
  switch (material) {
    case SendingMaterial::kKoch: return "Koch groups";
    case SendingMaterial::kWords: return "Words";
    case SendingMaterial::kCallsigns: return "Callsigns";
    case SendingMaterial::kContact: return "A contact's line";
  }
  return "";
}

std::span<const std::string_view> SendingWords() { return kWords; }

// Each call makes its own generator, so the text depends only on material, lesson and seed. A
// material outside the enumeration gives an empty line.
std::string SendingText(SendingMaterial material, int lesson, std::uint64_t seed) {
  SeededRandom random(seed);
  switch (material) {
    case SendingMaterial::kKoch: return KochText(ClampLesson(lesson), random);
    case SendingMaterial::kWords: return WordsText(ClampLesson(lesson), random);
    case SendingMaterial::kCallsigns: return CallsText(random);
    case SendingMaterial::kContact: return ContactText(random);
  }
  return {};
}

}  // namespace learning
