#include "cli/drawn_groups.h"

#include <string_view>
#include <vector>

#include "learning/koch.h"
#include "learning/random_source.h"
#include "learning/weak_pick.h"

namespace cli {

std::string KochText(int lesson, int groups, std::uint64_t seed) {
  learning::SeededRandom random(seed);
  std::string text;
  for (const std::string& group : learning::KochGroups(lesson, groups, random)) text += group + ' ';
  return text;
}

std::string WeakText(const learning::LearnerStats& stats, std::optional<int> lesson, int groups,
                     std::uint64_t seed) {
  learning::WeakDrill drill(learning::WeakSymbolSet(stats, lesson), seed);
  if (drill.Unlocked().empty()) return "";
  std::string text;
  for (int group = 0; group < groups; ++group) {
    for (int i = 0; i < learning::kGroupSize; ++i) text += drill.Next(stats);
    text += ' ';
  }
  return text;
}

std::optional<learning::LearnerStats> FolderStats(const std::filesystem::path& /*folder*/,
                                                  std::string& /*error*/) {
  // No store of practice records exists yet, so every folder has none.
  return learning::LearnerStats{};
}

}  // namespace cli
