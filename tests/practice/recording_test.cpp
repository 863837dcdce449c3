// What the practice services leave in the student's statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "practice/morse_script.h"
#include "practice/practice.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using practice_tests::PacedKeys;
using practice_tests::SentSymbols;
using testing_support::Harness;

// Random groups of single symbols from "EISH5-V", each sounding answered by
// the next key of a cycle through the family, so every symbol is right within
// seven tries; Escape ends the pass on the symbol then sounding.
TEST(RecordingPractice, RandomSingleSymbolsRecordEachPositionOnceWithItsFirstAnswer) {
  const std::string family = "EISH5-V";
  constexpr int kAnswers = 40;
  Harness h;
  PacedKeys keys(h);
  keys.Type("1").Press(kEnter).Type("N").Press(kEnter).Type(" ");  // family 1, no change, single symbols
  std::string answers;
  for (int i = 0; i < kAnswers; ++i) answers += family[static_cast<std::size_t>(i) % family.size()];
  keys.Type(answers).Press(kEsc).Press(kEsc);
  ASSERT_TRUE(h.Run([&] { practice::RandomPracticeGroups(h.app); })) << h.Dump();

  // Each sounding was answered by one key: the first key after a symbol's
  // first sounding is its first answer, and a wrong one sounds it again.
  const std::string sounded = SentSymbols(h);
  ASSERT_EQ(sounded.size(), answers.size() + 1) << sounded;
  struct Expected {
    char sent;
    char answer;
  };
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool firstSounding = i == 0 || sounded[i - 1] == answers[i - 1];
    if (firstSounding) expected.push_back({sounded[i], answers[i]});
  }
  ASSERT_EQ(h.progress.sessions.size(), 1u);
  const core::PracticeSession& session = h.progress.sessions[0];
  EXPECT_EQ(session.mode, "random-groups");
  EXPECT_EQ(session.wpm, h.app.settings.wpm);
  EXPECT_TRUE(session.candidate.empty());
  // The symbol sounding at Escape counts with its first answer, wrong or
  // not yet given (then it is not there).
  ASSERT_EQ(session.symbols.size(), expected.size()) << sounded;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const core::JudgedSymbol& symbol = session.symbols[i];
    EXPECT_EQ(symbol.position, static_cast<int>(i));
    EXPECT_EQ(symbol.sent, expected[i].sent) << i;
    EXPECT_EQ(symbol.answer, std::string(1, expected[i].answer)) << i;
    EXPECT_EQ(symbol.rightFirst, expected[i].sent == expected[i].answer) << i;
    ASSERT_TRUE(symbol.responseMs.has_value()) << i;
    EXPECT_GT(*symbol.responseMs, 0) << i;
  }
}

TEST(RecordingPractice, TheGroupCheckRecordsThePositionsAsTheScreenComparesThem) {
  Harness h;
  PacedKeys keys(h);
  keys.Type("1").Press(kEnter).Type("N5N ");              // groups of five, no spaces
  keys.Type("E").Type("ISHX").Press(kEnter).Press(kEsc);  // one group answered, then done
  // Back at the choice of groups when the keys run out.
  EXPECT_FALSE(h.Run([&] { practice::RandomPracticeGroups(h.app); }));
  ASSERT_EQ(h.progress.sessions.size(), 1u) << h.Dump();
  const core::PracticeSession& session = h.progress.sessions[0];
  EXPECT_EQ(session.mode, "group-check");
  const std::string sent = SentSymbols(h);
  ASSERT_EQ(session.symbols.size(), 5u);
  const std::string typed = "EISHX";
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(session.symbols[i].sent, sent[i]) << i;
    EXPECT_EQ(session.symbols[i].answer, std::string(1, typed[i])) << i;
    EXPECT_EQ(session.symbols[i].rightFirst, sent[i] == typed[i]) << i;
    EXPECT_FALSE(session.symbols[i].responseMs.has_value()) << i;
  }
}

TEST(RecordingPractice, FilePracticeRecordsItsCheckedPassAndListeningNothing) {
  Harness h;
  h.WriteFile("LESSON1.MOR", "E\r\nT\r\n");  // sent as "E T"
  PacedKeys keys(h);
  keys.Press(kEnter).Type("N").Type("N").Type(" ");  // choose, no display, no changes, message
  keys.Type("X").Type("E").Type(" ").Type("T");      // one wrong, then all right
  // Again, and Escape before the first answer: that pass records nothing.
  keys.Type("Y").Press(kEnter).Type("N").Type("N").Type(" ").Press(kEsc);
  h.Run([&] { practice::FilePractice(h.app, false); });
  ASSERT_EQ(h.progress.sessions.size(), 1u) << h.Dump();
  const core::PracticeSession& session = h.progress.sessions[0];
  EXPECT_EQ(session.mode, "file-practice");
  ASSERT_EQ(session.symbols.size(), 2u);
  EXPECT_EQ(session.symbols[0].position, 0);
  EXPECT_EQ(session.symbols[0].sent, 'E');
  EXPECT_EQ(session.symbols[0].answer, "X");
  EXPECT_FALSE(session.symbols[0].rightFirst);
  EXPECT_EQ(session.symbols[1].position, 2);
  EXPECT_EQ(session.symbols[1].sent, 'T');
  EXPECT_TRUE(session.symbols[1].rightFirst);

  Harness listening;
  listening.WriteFile("LESSON1.MOR", "EE\r\n");
  PacedKeys listen(listening);
  listen.Press(kEnter).Type(" ");
  listening.Run([&] { practice::FilePractice(listening.app, true); });
  EXPECT_EQ(listening.Text(9, 10, 11), "EE");  // it did sound
  EXPECT_TRUE(listening.progress.sessions.empty());
}

}  // namespace
