#pragma once
// Groups drawn for a student rather than a class: from a Koch lesson
// (--koch N), or weighted towards the symbols this folder's statistics show
// are weak (--weak), by the same rules the learn screens use, so a lesson on
// tape and a lesson on screen sound alike.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "learning/learner_stats.h"
#include "progress/statistics.h"

namespace cli {

// Without --groups: 100 symbols, what the lesson gate needs before it judges
// a lesson.
inline constexpr int kDrawnGroupsByDefault = 20;

// `groups` groups of lesson N's draw, each followed by a space, as a class
// test's text is.
std::string KochText(int lesson, int groups, std::uint64_t seed);

// `groups` groups of five drawn one symbol at a time as the weak-character
// drill picks them (confusion pairs together, every symbol at least its
// floor), from the symbols with a record plus the lesson's when one is
// given. Empty when that leaves nothing to draw from.
std::string WeakText(const learning::LearnerStats& stats, std::optional<int> lesson, int groups,
                     std::uint64_t seed);

// The store's statistics as the weak pick reads them. The store keeps each
// symbol's median response time over all its answers, which stands in for
// the recent one; of the wrong answers, those of a single symbol count as
// confusions, and the one the store names as the most frequent is the latest.
learning::LearnerStats LearnerStatsFrom(const progress::Statistics& statistics);

// The statistics --weak weighs: all the practice recorded in the folder's
// store, none when it has no store (none is made). A damaged or foreign
// store is set aside as the trainer sets it aside, and `notices` say so.
// Nothing, with `error` set, when the store cannot be read.
std::optional<learning::LearnerStats> FolderStats(const std::filesystem::path& folder, std::string& error,
                                                  std::vector<std::string>& notices);

}  // namespace cli
