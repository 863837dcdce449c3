#include "learning/fist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/tables.h"

namespace {

using morse::Element;
using morse::ElementKind;
using platform::Ticks;

constexpr Ticks kDit(0.6);

std::vector<Element> Book(const std::string& text) {
  return morse::TextElements(core::FilledTables(), text, morse::TimingOfDit(kDit));
}

// Tones one by one and silences run by run, as lengths in dits.
std::vector<double> Lengths(const std::vector<Element>& elements) {
  std::vector<double> lengths;
  bool inSilence = false;
  for (const Element& e : elements) {
    if (e.IsTone() || !inSilence) lengths.push_back(0);
    lengths.back() += e.ticks / kDit;
    inSilence = !e.IsTone();
  }
  return lengths;
}

std::string Traffic(int words) {
  const char* some[] = {"CQ", "DE", "DL1ABC", "5NN", "TU", "PARIS", "73", "QTH", "BERLIN", "RST"};
  std::string text;
  for (int i = 0; i < words; ++i) text += std::string(some[i % 10]) + ' ';
  return text;
}

// The measured spread of what the hand did about what the book says: the sd
// of every tone's and every silence's change is the jitter asked for, and
// the changes do not lengthen the text on the whole.
TEST(KeyByHand, SpreadsEachToneAndSilenceByTheJitterAskedFor) {
  const std::vector<Element> book = Book(Traffic(300));
  const std::vector<double> expected = Lengths(book);
  for (const double jitter : {0.05, 0.2, 0.5}) {
    learning::SeededRandom random(25);
    const std::vector<double> keyed = Lengths(learning::KeyByHand(book, {jitter, 3}, kDit, random));
    ASSERT_EQ(keyed.size(), expected.size());
    double sum = 0;
    double squares = 0;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const double change = keyed[i] - expected[i];
      sum += change;
      squares += change * change;
      ASSERT_GE(keyed[i], learning::kShortestKeyedDits - 1e-12);
    }
    const auto n = static_cast<double>(keyed.size());
    const double mean = sum / n;
    const double sd = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(sd, jitter, 0.1 * jitter) << "jitter " << jitter << " over " << n;
    EXPECT_NEAR(mean, 0, 0.1 * jitter) << "jitter " << jitter;
  }
}

TEST(KeyByHand, TheWeightIsTheDahsLengthInDits) {
  const std::vector<Element> book = Book(Traffic(100));
  for (const double weight : {2.0, 3.0, 3.7, 4.5}) {
    learning::SeededRandom random(3);
    const std::vector<Element> plain = learning::KeyByHand(book, {0, weight}, kDit, random);
    ASSERT_EQ(plain.size(), book.size());
    for (std::size_t i = 0; i < book.size(); ++i) {
      const Ticks expected = book[i].kind == ElementKind::kDah ? weight * kDit : book[i].ticks;
      ASSERT_NEAR(plain[i].ticks.Count(), expected.Count(), 1e-12) << weight << " at " << i;
    }
    // Under a hand's jitter, dahs still average `weight` dits.
    const std::vector<Element> jittered = learning::KeyByHand(book, {0.15, weight}, kDit, random);
    double dits = 0;
    double dahs = 0;
    int ditCount = 0;
    int dahCount = 0;
    for (const Element& e : jittered) {
      if (e.kind == ElementKind::kDit) dits += e.ticks / kDit, ++ditCount;
      if (e.kind == ElementKind::kDah) dahs += e.ticks / kDit, ++dahCount;
    }
    EXPECT_NEAR((dahs / dahCount) / (dits / ditCount), weight, 0.02 * weight) << weight;
  }
}

// A standard fist changes nothing, to the last bit; a seed gives the same
// hand again, another seed another; and a text keyed a word at a time (cut
// just before a tone) is keyed as it is whole.
TEST(KeyByHand, IsReproducibleWholeOrInPieces) {
  const std::string text = "CQ CQ DE G3XYZ [KN]";
  const std::vector<Element> book = Book(text);
  learning::SeededRandom random(1);
  EXPECT_EQ(learning::KeyByHand(book, {}, kDit, random), book);

  const auto whole = [&](std::uint64_t seed) {
    learning::SeededRandom r(seed);
    return learning::KeyByHand(book, {0.2, 3.5}, kDit, r);
  };
  EXPECT_EQ(whole(9), whole(9));
  EXPECT_NE(whole(9), whole(10));

  learning::SeededRandom r(9);
  std::vector<Element> pieces;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    to = to == std::string::npos ? text.size() : to + 1;
    for (const Element& e : learning::KeyByHand(Book(text.substr(from, to - from)), {0.2, 3.5}, kDit, r)) {
      pieces.push_back(e);
    }
    from = to;
  }
  EXPECT_EQ(pieces, whole(9));
}

TEST(StandardNormal, HasMeanZeroAndUnitSpread) {
  learning::SeededRandom random(77);
  constexpr int kDraws = 20000;
  double sum = 0;
  double squares = 0;
  int beyondTwo = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double z = learning::StandardNormal(random);
    sum += z;
    squares += z * z;
    beyondTwo += std::fabs(z) > 2 ? 1 : 0;
  }
  EXPECT_NEAR(sum / kDraws, 0, 0.03);
  EXPECT_NEAR(squares / kDraws, 1, 0.03);
  // 4.55 % of a normal distribution lies beyond two deviations.
  EXPECT_NEAR(beyondTwo / static_cast<double>(kDraws), 0.0455, 0.006);
}

}  // namespace
