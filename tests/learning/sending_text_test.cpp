/*
 * Checks the practice texts that SendingText draws for each sending material, lesson and seed. The
 * texts must come out the same from the same seed, vary across seeds, and be trimmed, singly
 * spaced and sendable. Koch groups, and words at high lessons, must keep to the lesson's symbols.
 */
#include "learning/sending_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/tables.h"
#include "learning/koch.h"

namespace {

using learning::SendingMaterial;

TEST(SendingText, EveryMaterialIsSendableAndDrawnAgainFromItsSeed) {
  const core::Tables tables = core::FilledTables();
  for (const SendingMaterial material : learning::kSendingMaterials) {
    SCOPED_TRACE(std::string(learning::MaterialName(material)));
    std::set<std::string> texts;
    // Thirty seeds at lesson 12 must each give the same text twice, and together give more than
    // twenty different texts.
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
      const std::string text = learning::SendingText(material, 12, seed);
      EXPECT_EQ(text, learning::SendingText(material, 12, seed));
      texts.insert(text);
      ASSERT_FALSE(text.empty());
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
      EXPECT_EQ(text.find("  "), std::string::npos) << text;
      for (const char c : text) {
        if (c != ' ') {
          ASSERT_FALSE(core::FindPattern(tables, c).empty()) << "'" << c << "' in " << text;
        }
      }
      // No drawn line may be longer than 60 characters.
      EXPECT_LE(text.size(), 60U) << text;
    }
    EXPECT_GT(texts.size(), 20U) << "seeds draw different lines";
  }
}

// A beginner keys only what the lessons taught, as long as there are words
// enough for it; before that, any word.
TEST(SendingText, KochGroupsAndWordsKeepToTheLessonsSymbols) {
  struct Case {
    SendingMaterial material;
    int lesson;
    bool onlyLesson;
  };
  // Koch groups stay within the lesson at lessons 1 and 20, and words do so at lessons 40 and 46.
  // At lesson 1, words must reach outside the lesson's symbols.
  const Case cases[] = {{SendingMaterial::kKoch, 1, true},
                        {SendingMaterial::kKoch, 20, true},
                        {SendingMaterial::kWords, 40, true},
                        {SendingMaterial::kWords, 46, true},
                        {SendingMaterial::kWords, 1, false}};
  for (const Case& c : cases) {
    const std::string_view known = learning::LessonSymbols(c.lesson);
    bool outside = false;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      for (const char symbol : learning::SendingText(c.material, c.lesson, seed)) {
        // Any symbol other than a blank that is not among the lesson's symbols marks the case as
        // reaching outside the lesson.
        if (symbol != ' ' && known.find(symbol) == std::string_view::npos) outside = true;
      }
    }
    EXPECT_EQ(!outside, c.onlyLesson) << learning::MaterialName(c.material) << ", lesson " << c.lesson;
  }
}

}  // namespace
