/*
 * Checks platform::Key's two kinds, ordinary typed bytes and extended keys named by a scan letter,
 * and how each reports itself. Text returns one byte for an ordinary key, and a NUL followed by
 * the scan letter for an extended one such as Del.
 */
#include "platform/key.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "support/key_print.h"

namespace {

using platform::Key;
namespace keys = platform::keys;

// Only ASCII a to z change case; bytes above 0x7F, including code-page letters, and all extended
// keys come back unchanged.
TEST(Key, UpperChangesTheLettersAToZOnly) {
  const struct {
    Key key;
    Key upper;
  } cases[] = {
      {Key('a'), Key('A')},         {Key('z'), Key('Z')},
      {Key('Q'), Key('Q')},         {Key('7'), Key('7')},
      {Key('['), Key('[')},         {Key('\x82'), Key('\x82')},  // code-page letters stay as they are
      {Key('\xe1'), Key('\xe1')},   {keys::kEsc, keys::kEsc},
      {keys::kEnter, keys::kEnter}, {keys::kUp, keys::kUp},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key.Upper(), c.upper) << c.key.Text();
}

// An extended key's Char is NUL and an ordinary key's Scan is NUL, so neither kind ever equals or
// matches the other's letter.
TEST(Key, OrdinaryAndExtendedKeysNeverMeet) {
  // An extended key's scan letter is no typed character: Up is 'H' scanned.
  const Key up = keys::kUp;
  EXPECT_TRUE(up.IsExtended());
  EXPECT_FALSE(up.IsOrdinary());
  EXPECT_FALSE(up.Is('H'));
  EXPECT_NE(up, Key('H'));
  EXPECT_EQ(up.Scan(), 'H');
  EXPECT_EQ(up.Char(), '\0');

  const Key h('H');
  EXPECT_TRUE(h.IsOrdinary());
  EXPECT_TRUE(h.Is('H'));
  EXPECT_FALSE(h.Is('h'));
  EXPECT_EQ(h.Char(), 'H');
  EXPECT_EQ(h.Scan(), '\0');
}

TEST(Key, TextIsTheKeysBytes) {
  EXPECT_EQ(Key('a').Text(), "a");
  EXPECT_EQ(keys::kEnter.Text(), "\r");
  EXPECT_EQ(keys::kEsc.Text(), "\x1b");
  EXPECT_EQ(Key('\xff').Text(), "\xff");
  EXPECT_EQ(keys::kDel.Text(), std::string({'\0', 'S'}));
}

}  // namespace
