#pragma once
// The Koch course: characters are taught at full speed from the first
// lesson, two at first and one more each lesson, in the order LCWO's course
// made common (K M R S U A P T L O W I . N J E F 0 Y , V G 5 / Q 9 Z H 3 8 B
// ? 4 2 7 C 1 D 6 X), then the trainer's prosigns. A student who moves
// between this course and that one finds the same lesson numbers.
//
// Symbols are the trainer's symbol characters ('+' for [AR]), as the copy
// checks and the character outcomes hold them; the display form is the one
// the screens and files show ("[AR]").
//
// A lesson favours its newest symbol: it weighs twice as much as any older
// one, and never less than a fifth of the draws (one a group on average),
// so a new character is heard often without crowding out the rest. In
// lesson 1 both symbols are new and weigh the same.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "learning/paris.h"
#include "learning/random_source.h"

namespace learning {

// The prosigns follow in the order they come up on the air: [AR] [BT] [SK]
// [KN] [AS] [KA], and [SOS]. [ERR] is left out: '!' is also what an invalid
// answer becomes, so a course symbol '!' would be scored right for a typing
// slip.
inline constexpr std::string_view kKochOrder = "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X+=_($%*";
inline constexpr int kFirstLesson = 1;
inline constexpr int kLastLesson = static_cast<int>(kKochOrder.size()) - 1;
inline constexpr int kGroupSize = 5;
// Session lengths the course offers, in minutes.
inline constexpr double kShortestSession = 0.5;
inline constexpr double kLongestSession = 60;

// A lesson number brought into [kFirstLesson, kLastLesson].
int ClampLesson(int lesson);
// The symbols lesson N draws from: the first N + 1 of the order.
std::string_view LessonSymbols(int lesson);
// The symbol lesson N adds (lesson 1 adds both K and M; this gives M).
char NewestSymbol(int lesson);
// The lesson that first teaches a symbol; none for a symbol not in the course.
std::optional<int> LessonOf(char symbol);
// The share of the draws each of LessonSymbols(lesson) gets, in its order.
std::vector<double> LessonShares(int lesson);

// A symbol in display form: "K", "[AR]", "\"" for the quotation mark.
std::string SymbolDisplay(char symbol);
// The symbol a display form stands for (either case, a prosign in brackets);
// none for anything the trainer cannot send.
std::optional<char> SymbolFromDisplay(std::string_view display);

// The longest session at the fastest speed: an hour at 100 wpm.
inline constexpr int kMostGroups = 6000;
// `count` groups of kGroupSize symbols drawn for the lesson, at most
// kMostGroups.
std::vector<std::string> KochGroups(int lesson, int count, SeededRandom& random);
// The groups that fill a session of `minutes`: a group of five is a
// standard word, so as many as the timing sends standard words in that time,
// at least one. Minutes are brought into [kShortestSession, kLongestSession].
int SessionGroups(double minutes, const ParisTiming& timing);

}  // namespace learning
