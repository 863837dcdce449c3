/*
 * Checks three paths that turn terminal input into platform::Key values: curses key codes, single
 * characters, and the bytes after an Esc that the curses library left undecoded. Extended keys are
 * built from a scan letter, so expected values name that letter; F1 is ';' and Insert is 'R'.
 * Recognised keys without a mapping become an extended key with kUnknownScan. Inputs that are no
 * key, such as a resize, a mouse event or an unfinished sequence, give nullopt.
 */
#include "platform/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/keyboard.h"
#include "support/key_print.h"

namespace {

using platform::DecodeCharacter;
using platform::DecodeEscapeSequence;
using platform::DecodeKeyCode;
namespace keys = platform::keys;

// Shorthand for an extended key with the given scan letter, for keys that have no named constant
// in keys.
platform::Key Ext(char scan) { return platform::Key::Extended(scan); }

TEST(KeyDecoder, LibraryKeyCodesBecomeScanLetters) {
  const struct {
    int code;
    std::optional<platform::Key> key;
  } cases[] = {
      {KEY_UP, keys::kUp},
      {KEY_DOWN, keys::kDown},
      {KEY_LEFT, keys::kLeft},
      {KEY_RIGHT, keys::kRight},
      {KEY_HOME, keys::kHome},
      {KEY_END, keys::kEnd},
      {KEY_PPAGE, keys::kPageUp},
      {KEY_NPAGE, keys::kPageDown},
      {KEY_DC, keys::kDel},
      {KEY_A1, keys::kHome},
      {KEY_C3, keys::kPageDown},
      {KEY_IC, Ext('R')},
      {KEY_BACKSPACE, keys::kBackspace},
      {KEY_ENTER, keys::kEnter},
      {KEY_F(1), Ext(';')},
      {KEY_F(10), Ext('D')},
      {KEY_F(12), Ext('\x86')},
      {KEY_F(20), Ext(platform::kUnknownScan)},
      {KEY_PRINT, Ext(platform::kUnknownScan)},
      {KEY_RESIZE, std::nullopt},
      {KEY_MOUSE, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeKeyCode(c.code), c.key) << "key code " << c.code;
}

// CR and LF both give Enter, and DEL and BS both give Backspace. Control bytes such as 3 and 26
// come through as ordinary keys. Characters beyond ASCII map to one code-page byte where one
// exists, é to 0x82; NUL and characters without such a byte give nothing.
TEST(KeyDecoder, CharactersBecomeTheirKeyTexts) {
  const struct {
    char32_t ch;
    std::optional<platform::Key> key;
  } cases[] = {
      {U'a', platform::Key('a')},
      {U'Q', platform::Key('Q')},
      {U' ', platform::Key(' ')},
      {U'\r', keys::kEnter},
      {U'\n', keys::kEnter},
      {127, keys::kBackspace},
      {8, keys::kBackspace},
      {27, keys::kEsc},
      {9, keys::kTab},
      {3, platform::Key('\x03')},
      {26, platform::Key('\x1a')},  // Ctrl+C and Ctrl+Z are keys, not signals
      {0, std::nullopt},
      {U'\u00E9', platform::Key('\x82')},
      {U'\u00C7', platform::Key('\x80')},
      {U'\u00A0', platform::Key('\xff')},
      {U'\u20AC', std::nullopt},
      {U'\U0001F600', std::nullopt},  // no code-page byte: no key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCharacter(c.ch), c.key) << "character " << static_cast<std::uint32_t>(c.ch);
  }
}

// Both the "[" and "O" introducers are accepted, and parameters after ";" are dropped, so
// Ctrl+Right decodes as Right. Unmapped or oversized numbers give the unknown scan rather than
// some other key.
TEST(KeyDecoder, EscapeSequencesTheLibraryMissed) {
  const struct {
    const char* afterEsc;
    std::optional<platform::Key> key;
  } cases[] = {
      {"[A", keys::kUp},
      {"OB", keys::kDown},
      {"[C", keys::kRight},
      {"OD", keys::kLeft},
      {"[H", keys::kHome},
      {"OF", keys::kEnd},
      {"[1~", keys::kHome},
      {"[7~", keys::kHome},
      {"[4~", keys::kEnd},
      {"[8~", keys::kEnd},
      {"[5~", keys::kPageUp},
      {"[6~", keys::kPageDown},
      {"[3~", keys::kDel},
      {"[2~", Ext('R')},
      {"[1;5C", keys::kRight},
      {"[3;2~", keys::kDel},
      {"OP", Ext(';')},
      {"[15~", Ext('?')},
      {"[21~", Ext('D')},
      {"[24~", Ext('\x86')},
      {"OM", keys::kEnter},
      {"[99~", Ext(platform::kUnknownScan)},
      {"[Z", Ext(platform::kUnknownScan)},
      {"[99999999999~", Ext(platform::kUnknownScan)},
      // Not (yet) a sequence: the Esc stands alone.
      {"", std::nullopt},
      {"[", std::nullopt},
      {"[1;", std::nullopt},
      {"x", std::nullopt},
      {"O", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEscapeSequence(c.afterEsc), c.key) << c.afterEsc;
}

// A sequence counts as complete once its last byte is a final letter; a trailing "[", digit or ";"
// means more bytes are due.
TEST(KeyDecoder, SequenceIsCompleteAtItsFinalByte) {
  EXPECT_FALSE(platform::IsCompleteEscapeSequence("["));
  EXPECT_FALSE(platform::IsCompleteEscapeSequence("[1;5"));
  EXPECT_FALSE(platform::IsCompleteEscapeSequence("a["));
  EXPECT_TRUE(platform::IsCompleteEscapeSequence("[1;5A"));
  EXPECT_TRUE(platform::IsCompleteEscapeSequence("OQ"));
}

}  // namespace
