/*
 * Checks ParseKeyEvents, which reads a text log of key presses into timed down and up events, and
 * the errors it gives, each naming the line it cannot read. It also checks FeedKeyEvents, which
 * turns the events into the marks and spaces a Decoder reads.
 */
#include "decoding/key_events.h"

#include <gtest/gtest.h>

namespace decoding {
namespace {

TEST(KeyEvents, ReadsTimesWholeOrDecimalInEitherCase) {
  std::string error;
  // Comments, blank lines, CRLF endings, tabs, decimal times and either letter case are accepted.
  // The leading "0 up", given while the key is already up, yields no event.
  const auto events =
      ParseKeyEvents("# keyed by hand\n0 up\n0 down\n60 up\r\n\n  120.5 DOWN\n180.25\tup\n", error);
  ASSERT_TRUE(events) << error;
  const std::vector<KeyEvent> expected{{0, true}, {60, false}, {120.5, true}, {180.25, false}};
  EXPECT_EQ(*events, expected);
}

TEST(KeyEvents, NamesTheLineItCannotRead) {
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : {
           Case{"0 down\n60\n", "line 2: expected \"<ms> down\" or \"<ms> up\""},
           Case{"abc down\n", "line 1: \"abc\" is no time in milliseconds"},
           Case{"-5 down\n", "line 1: \"-5\" is no time in milliseconds"},
           Case{"nan down\n", "line 1: \"nan\" is no time in milliseconds"},
           Case{"12ms down\n", "line 1: \"12ms\" is no time in milliseconds"},
           Case{"0 down\n60 dwn\n", "line 2: expected \"down\" or \"up\" after the time"},
           Case{"0 down\n60 up\n# pause\n50 down\n", "line 4: the time goes back"},
           Case{"0 down\n60 down\n", "line 2: the key is already down"},
           Case{"0 down\n60 up\n70 up\n", "line 3: the key is already up"},
       }) {
    std::string error;
    EXPECT_FALSE(ParseKeyEvents(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(KeyEvents, FeedMarksAndSpacesAndLeaveAKeyStillDownOut) {
  const core::Tables tables = core::FilledTables();
  Decoder decoder(tables);
  // A, then the key goes down and the file ends: that press has no length.
  FeedKeyEvents({{0, true}, {60, false}, {120, true}, {300, false}, {480, true}}, decoder);
  EXPECT_EQ(decoder.Text(), "A");
  EXPECT_EQ(decoder.MarkCount(), 2);
}

}  // namespace
}  // namespace decoding
