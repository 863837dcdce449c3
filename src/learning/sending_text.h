#pragma once
// What the sending drill asks the student to key: a line of one kind of
// material, short enough to key in a minute at the course's speeds.
//
// - Koch groups: four groups of five from the lesson's symbols, the newest
//   favoured as in the receiving lessons.
// - Words: six common words of plain language and of contacts on the air,
//   those that use only the lesson's symbols first, so a beginner keys what
//   they have learnt; the whole list once the lesson knows too few.
// - Callsigns: four calls of the shapes the ladder draws.
// - A contact's line: one of the exchanges of a short contact (a call, a
//   report, a name, a farewell) with drawn calls, names and reports.
//
// Draws come from a seed through SeededRandom, so a seed keys the same text
// again.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace learning {

enum class SendingMaterial { kKoch, kWords, kCallsigns, kContact };

inline constexpr SendingMaterial kSendingMaterials[] = {
    SendingMaterial::kKoch, SendingMaterial::kWords, SendingMaterial::kCallsigns, SendingMaterial::kContact};

// "Koch groups", "Words", ...: as the drill's menu shows it.
std::string_view MaterialName(SendingMaterial material);

// The common words the drill draws from, upper case.
std::span<const std::string_view> SendingWords();

// One line to key: trainer symbols ('+' for [AR]), words separated by one
// space. `lesson` is the Koch lesson (brought into the course's range).
std::string SendingText(SendingMaterial material, int lesson, std::uint64_t seed);

}  // namespace learning
