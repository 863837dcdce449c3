/*
 * Tests RandomDraw, which returns as many characters as its input, drawn from that input's
 * characters in proportion to how often each occurs, and SpaceOut, which puts one space between
 * characters.
 */
#include "morse/random_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace {

using testing_support::Harness;

TEST(RandomDraw, TakesEveryCharacterFromTheTextInProportion) {
  Harness h;
  EXPECT_EQ(morse::RandomDraw(h.app, ""), "");

  std::string text;
  for (int i = 0; i < 1000; ++i) text += "AAB";
  const std::string drawn = morse::RandomDraw(h.app, text);
  ASSERT_EQ(drawn.size(), text.size());
  EXPECT_EQ(drawn.find_first_not_of("AB"), std::string::npos);
  const auto as = std::count(drawn.begin(), drawn.end(), 'A');
  // A makes up two thirds of the 3000 characters and must make up two thirds of the draw, within
  // 0.04.
  EXPECT_NEAR(static_cast<double>(as) / 3000.0, 2.0 / 3.0, 0.04);
}

TEST(RandomDraw, DrawsAnewAtEveryCall) {
  Harness h;
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_NE(morse::RandomDraw(h.app, text), morse::RandomDraw(h.app, text));
}

TEST(SpaceOut, PutsOneSpaceBetweenCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"A", "A"}, {"ABC", "A B C"}, {"+ ", "+  "}};
  for (const auto& [text, spaced] : cases) EXPECT_EQ(morse::SpaceOut(text), spaced) << text;
}

}  // namespace
