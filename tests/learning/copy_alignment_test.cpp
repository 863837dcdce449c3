/*
 * Tests AlignCopy, which lines up copied text against sent text and gives one mark per sent
 * symbol, leaving unmatched copy in `extra`. Marks and Copied turn an Alignment into two strings,
 * one character per sent symbol, so whole alignments compare in one assertion. The cases cover
 * drops, additions, substitutions, swaps, spacing and case, and tie-breaking. Further tests check
 * which marks count as confusions, the outcomes OutcomesOf derives, long sessions and copy far
 * longer than what was sent.
 */
#include "learning/copy_alignment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using learning::AlignCopy;
using learning::Mark;

// The marks of an alignment written out: '=' right, 'x' substituted, 's'
// swapped, '-' missed; and what was copied in each place ('.' for nothing).
std::string Marks(const learning::Alignment& a) {
  // Spaces are not aligned symbols, so "KMRSU KMRSU" gives ten marks.
  std::string out;
  for (const learning::AlignedSymbol& s : a.symbols) {
    switch (s.mark) {
      case Mark::kRight: out += '='; break;
      case Mark::kSubstituted: out += 'x'; break;
      case Mark::kSwapped: out += 's'; break;
      case Mark::kMissed: out += '-'; break;
    }
  }
  return out;
}

std::string Copied(const learning::Alignment& a) {
  std::string out;
  // A missed symbol has no copied character and shows as '.'.
  for (const learning::AlignedSymbol& s : a.symbols) out += s.copied.value_or('.');
  return out;
}

TEST(AlignCopy, ADroppedOrExtraCharacterCostsOnlyItsOwnPlace) {
  struct Case {
    std::string_view name;
    std::string_view sent;
    std::string_view copied;
    std::string_view marks;
    std::string_view inPlace;
    std::string_view extra;
  };
  // A drop costs one place only. In "KMSU KMRSU" against "KMRSU KMRSU", the missing R is the third
  // mark '-' and the seven symbols after it stay '='. Spaces and letter case on either side do not
  // count, as "case and spacing" shows.
  const Case cases[] = {
      {"all right", "KMRSU", "KMRSU", "=====", "KMRSU", ""},
      {"dropped", "KMRSU KMRSU", "KMSU KMRSU", "==-=======", "KM.SUKMRSU", ""},
      {"dropped first", "KMRSUAPTLO", "MRSUAPTLO", "-=========", ".MRSUAPTLO", ""},
      {"extra", "KMRSU KMRSU", "KMRRSU KMRSU", "==========", "KMRSUKMRSU", "R"},
      {"heard as another", "KMRSU", "KMUSU", "==x==", "KMUSU", ""},
      {"swapped", "KMRSU", "KMSRU", "==ss=", "KMSRU", ""},
      {"group missing", "KMRSU MMKKR SURKM", "KMRSU SURKM", "=====-----=====", "KMRSU.....SURKM", ""},
      {"last group missing", "KMRSU MMKKR", "KMRSU", "=====-----", "KMRSU.....", ""},
      {"group added", "KMRSU SURKM", "KMRSU KKKKK SURKM", "==========", "KMRSUSURKM", "KKKKK"},
      {"no spaces typed", "KMRSU MMKKR", "KMRSUMMKKR", "==========", "KMRSUMMKKR", ""},
      {"case and spacing", "KM RS", "  km\n\t rs ", "====", "KMRS", ""},
      {"dropped at a group end", "KMRSU MMKKR", "KMRS MMKKR", "====-=====", "KMRS.MMKKR", ""},
      {"invalid symbol", "KMR", "K!R", "=x=", "K!R", ""},
      {"prosign", "K+M", "K=M", "=x=", "K=M", ""},
      {"nothing copied", "KMR", "", "---", "...", ""},
      {"nothing sent", "", "KM R", "", "", "KMR"},
      // As few edits either way: the fewer confusions win.
      {"fewest confusions", "KMSUAT", "KRUST", "=xss-=", "KRUS.T", ""},
      // Equal in both: read from the end, a substitution comes before a miss.
      {"tie", "KM", "R", "-x", ".R", ""},
  };
  for (const Case& c : cases) {
    const learning::Alignment a = AlignCopy(c.sent, c.copied);
    EXPECT_EQ(Marks(a), c.marks) << c.name;
    EXPECT_EQ(Copied(a), c.inPlace) << c.name;
    EXPECT_EQ(a.extra, c.extra) << c.name;
  }
}

TEST(AlignCopy, OnlyASubstitutionIsAConfusion) {
  // The trailing A has no sent symbol to match, so it goes to `extra` rather than adding a mark.
  // The swapped S and R are marked 's', which is not a confusion.
  const learning::Alignment a = AlignCopy("KMRSU", "KMSRUA");
  ASSERT_EQ(Marks(a), "==ss=");
  for (const auto& s : a.symbols) EXPECT_FALSE(s.Confused());
  // In "UR" against "RRK", the first R copied as U is a substitution, the second R is right and K
  // is missed. Only the substitution reports Confused, and RightCount counts the one '=' mark.
  const learning::Alignment b = AlignCopy("RRK", "UR");
  ASSERT_EQ(Marks(b), "x=-");
  EXPECT_TRUE(b.symbols[0].Confused());
  EXPECT_EQ(b.symbols[0].copied, 'U');
  EXPECT_EQ(b.RightCount(), 1);
}

TEST(AlignCopy, GivesTheOutcomesStatisticsAreGatheredFrom) {
  // K right, M heard as R, S and U swapped, A missed, T right.
  const std::vector<morse::CharacterOutcome> outcomes =
      learning::OutcomesOf(AlignCopy("KM SU AT", "KR US T"));
  struct Expected {
    char symbol;
    std::string typed;
    bool firstTry;
  };
  // A substituted symbol keeps the letter typed. Swapped and missed symbols carry no typed letter,
  // and none of them is a first try.
  const Expected expected[] = {{'K', "K", true}, {'M', "R", false}, {'S', "", false},
                               {'U', "", false}, {'A', "", false},  {'T', "T", true}};
  ASSERT_EQ(outcomes.size(), std::size(expected));
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].symbol, expected[i].symbol) << i;
    EXPECT_EQ(outcomes[i].typed, expected[i].typed) << i;
    EXPECT_EQ(outcomes[i].firstTry, expected[i].firstTry) << i;
    EXPECT_EQ(outcomes[i].repeats, 0);
    EXPECT_EQ(outcomes[i].responseSeconds, std::nullopt);
  }
}

// An hour's session with a slip every fifty symbols: each slip costs its own
// place, however far into the session.
TEST(AlignCopy, FollowsALongSessionThroughManySlips) {
  std::string sent;
  std::string copied;
  const std::string_view symbols = "KMRSUAPTLOW";
  int drops = 0;
  int extras = 0;
  // Groups of five symbols are separated by spaces. Because 7 and 11 share no factor, i*7%11
  // cycles through all eleven symbols. Over 7200 symbols, 72 are dropped (at i%100==50) and 72
  // stray Qs are added (after i%100==0, i=0 included). That leaves 7128 right and an `extra` of 72
  // Qs.
  for (int i = 0; i < 7200; ++i) {
    if (i > 0 && i % 5 == 0) {
      sent += ' ';
      copied += ' ';
    }
    const char c = symbols[static_cast<std::size_t>(i * 7 % 11)];
    sent += c;
    if (i % 100 == 50) {
      ++drops;
      continue;
    }
    copied += c;
    if (i % 100 == 0) {
      copied += 'Q';
      ++extras;
    }
  }
  const learning::Alignment a = AlignCopy(sent, copied);
  ASSERT_EQ(a.symbols.size(), 7200u);
  EXPECT_EQ(a.RightCount(), 7200 - drops);
  EXPECT_EQ(a.extra, std::string(static_cast<std::size_t>(extras), 'Q'));
}

TEST(AlignCopy, CopyFarLongerThanTheSessionIsExtra) {
  // The sent "KMR" matches the start of the copy, and every one of the million trailing E's counts
  // as extra.
  const std::string junk(1'000'000, 'E');
  const learning::Alignment a = AlignCopy("KMR", "KMR" + junk);
  EXPECT_EQ(Marks(a), "===");
  EXPECT_EQ(a.extra.size(), junk.size());
}

}  // namespace
