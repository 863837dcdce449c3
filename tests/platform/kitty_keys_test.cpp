/*
 * Tests the kitty keyboard protocol support: the input parser, the control strings and the mapping
 * from reports to keying. KittyParser::Feed takes raw bytes and may hold an unfinished sequence
 * between calls. It returns key reports, plain keys for input sent without the protocol, and
 * replies to the query. KeyInputFromKitty then turns one report into a contact press or release
 * for the given key set, a typed key, or nothing.
 */
#include "platform/kitty_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/key_print.h"

namespace platform {

// Lets gtest print KittyKey values in failure messages; it sits in namespace platform so
// argument-dependent lookup finds it.
inline void PrintTo(const KittyKey& key, std::ostream* os) {
  *os << "{code " << key.code << ", final '" << key.final << "', modifiers " << key.modifiers << ", action "
      << static_cast<int>(key.action) << (key.plain ? ", plain}" : "}");
}

}  // namespace platform

namespace {

using platform::DeviceAttributesReply;
using platform::KeyAction;
using platform::KittyFlagsReply;
using platform::KittyInput;
using platform::KittyKey;
using platform::KittyParser;
namespace kitty = platform::kitty;

constexpr KeyAction kPress = KeyAction::kPress;
constexpr KeyAction kRepeat = KeyAction::kRepeat;
constexpr KeyAction kRelease = KeyAction::kRelease;

// A report carrying the protocol's event type, with plain false so that its action counts. The
// default final 'u' is the key-code form.
KittyKey Report(std::uint32_t code, KeyAction action, unsigned modifiers = 0, char final = 'u') {
  return KittyKey{code, final, modifiers, action, false};
}
// A key read without event information: always a press, with plain set.
KittyKey Plain(std::uint32_t code, unsigned modifiers = 0, char final = 'u') {
  return KittyKey{code, final, modifiers, kPress, true};
}

// Uses a fresh parser each time, so no held bytes carry over from one case to the next.
std::vector<KittyInput> Parse(const std::string& bytes) {
  KittyParser parser;
  return parser.Feed(bytes);
}

// The modifier field arrives one above the bits, so ";5" gives 4 and ";1" gives 0. After ":" comes
// the event type: 1 press, 2 repeat, 3 release; an unknown type such as 9 counts as a press.
// Legacy forms give their number as the code (1 when absent) with their final byte. Esc before a
// character gives that character with modifiers 2.
TEST(KittyParser, ReadsKeyReportsAndReplies) {
  const struct {
    const char* bytes;
    std::vector<KittyInput> inputs;
  } cases[] = {
      // Left and Right Ctrl, as a USB key adapter's paddles send them: the
      // press carries Ctrl among its own modifiers, the release may not.
      {"\x1b[57442;5u", {Report(kitty::kLeftCtrl, kPress, 4)}},
      {"\x1b[57442;1:3u", {Report(kitty::kLeftCtrl, kRelease)}},
      {"\x1b[57448;5:1u\x1b[57448;5:2u\x1b[57448;1:3u",
       {Report(kitty::kRightCtrl, kPress, 4), Report(kitty::kRightCtrl, kRepeat, 4),
        Report(kitty::kRightCtrl, kRelease)}},
      {"\x1b[91u\x1b[91;1:3u", {Report('[', kPress), Report('[', kRelease)}},
      {"\x1b[27u", {Report(27, kPress)}},
      // Alternate keys and text after the code and the modifiers.
      {"\x1b[97:65;2:3;65u", {Report('a', kRelease, 1)}},
      // The old forms of the cursor and function keys, with event types.
      {"\x1b[A", {Report(1, kPress, 0, 'A')}},
      {"\x1b[1;5:3C", {Report(1, kRelease, 4, 'C')}},
      {"\x1b[3;1:2~", {Report(3, kRepeat, 0, '~')}},
      {"\x1bOP", {Plain(1, 0, 'P')}},
      // Replies to the query.
      {"\x1b[?11u", {KittyFlagsReply{11}}},
      {"\x1b[?0u\x1b[?62;22c", {KittyFlagsReply{0}, DeviceAttributesReply{}}},
      {"\x1b[?1;2c", {DeviceAttributesReply{}}},
      // Characters as a terminal sends them without the protocol.
      {"z", {Plain('z')}},
      {"\r", {Plain('\r')}},
      {"\xc3\xa9", {Plain(0xE9)}},
      {"\x1bx", {Plain('x', 2)}},
      {"\x1b\x1b[27u", {Plain(27), Report(27, kPress)}},
      // What is neither is dropped: a cursor position report (which would
      // pass for an old F3), other private replies, broken sequences, bytes
      // that are no UTF-8, a code beyond Unicode, an unknown event type.
      {"\x1b[12;40R", {}},
      {"\x1b[>1;4000;13c", {}},
      {"\x1b[5 q", {}},
      {"\x1b[9\x07z", {Plain(7), Plain('z')}},
      {"\xff\x80q", {Plain('q')}},
      {"\x1b[99999999u", {}},
      {"\x1b[97;1:9u", {Report('a', kPress)}},
      {"\x1b[;u", {Report(1, kPress)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.bytes), c.inputs) << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

// A read may end anywhere in a sequence: byte by byte gives the same.
TEST(KittyParser, HoldsASequenceSplitBetweenReads) {
  // Holds key reports, a two-byte UTF-8 character, a flags reply, a device attributes reply and a
  // legacy sequence, giving six inputs.
  const std::string stream = "\x1b[57442;5u\x1b[57442;1:3u\xc3\xa9\x1b[?11u\x1b[?62c\x1b[1;5:3C";
  KittyParser parser;
  std::vector<KittyInput> inputs;
  for (char byte : stream) {
    for (const auto& input : parser.Feed(std::string(1, byte))) inputs.push_back(input);
  }
  EXPECT_EQ(inputs, Parse(stream));
  EXPECT_EQ(inputs.size(), 6U);
  EXPECT_FALSE(parser.Pending());
}

// Feed cannot tell a lone Esc from a sequence's start, so it holds the byte. Flush, called once no
// more bytes arrive, gives it out as plain 27. After "[" the Esc belongs to a sequence, so Flush
// returns nothing and later bytes complete it.
TEST(KittyParser, ALoneEscIsGivenOutWhenNothingFollows) {
  KittyParser parser;
  EXPECT_TRUE(parser.Feed("\x1b").empty());
  EXPECT_TRUE(parser.HoldsLoneEsc());
  EXPECT_EQ(parser.Flush(), std::vector<KittyInput>{Plain(27)});
  EXPECT_FALSE(parser.Pending());
  // A sequence begun is no Esc: it waits for its end, however late.
  EXPECT_TRUE(parser.Feed("\x1b[5744").empty());
  EXPECT_FALSE(parser.HoldsLoneEsc());
  EXPECT_TRUE(parser.Flush().empty());
  EXPECT_EQ(parser.Feed("2;1:3u"), std::vector<KittyInput>{Report(kitty::kLeftCtrl, kRelease)});
}

// A run that never ends is given up after some length, so Pending turns false and a following
// complete report still parses; 200 digits are past that point.
TEST(KittyParser, ARunWithoutEndIsNotHeldForEver) {
  KittyParser parser;
  parser.Feed("\x1b[" + std::string(200, '1'));
  EXPECT_FALSE(parser.Pending());
  const std::vector<KittyInput> inputs = parser.Feed("\x1b[27u");
  // Only the last input is checked, because what the abandoned run gives out is not fixed here.
  ASSERT_FALSE(inputs.empty());
  EXPECT_EQ(inputs.back(), KittyInput{Report(27, kPress)});
}

TEST(KittyKeys, ControlStrings) {
  // The push and pop strings use ">" and "<"; the query is the flags query followed by a device
  // attributes request, matching the two reply kinds the parser reads.
  EXPECT_EQ(kitty::Push(kitty::kKeyingFlags), "\x1b[>11u");
  EXPECT_EQ(kitty::kPop, "\x1b[<u");
  EXPECT_EQ(kitty::kQuery, "\x1b[?u\x1b[c");
}

TEST(KittyKeys, ReportsBecomeContactsOrTypedKeys) {
  using platform::Contact;
  using platform::ContactEvent;
  using platform::KeyInputEvent;
  using platform::TypedKey;
  namespace keys = platform::keys;
  // In these paddles, Left Ctrl and '[' are the dit contact and Right Ctrl and ']' are the dah, as
  // the cases show.
  const auto paddles = platform::TerminalContactKeys::DefaultPaddles();
  const std::chrono::duration<double> at(2.5);
  // Repeats of a contact key give nothing, but a repeat of a typed key types again. Shift turns q
  // into Q and Ctrl turns c into byte 3. A modifier pressed alone gives nothing, and a release of
  // a typed key gives nothing.
  const struct {
    KittyKey key;
    std::optional<KeyInputEvent> event;
  } cases[] = {
      {Report(kitty::kLeftCtrl, kPress, 4), ContactEvent{Contact::kDit, true, at}},
      {Report(kitty::kLeftCtrl, kRelease), ContactEvent{Contact::kDit, false, at}},
      {Report(kitty::kLeftCtrl, kRepeat, 4), std::nullopt},
      {Report(kitty::kRightCtrl, kPress, 4), ContactEvent{Contact::kDah, true, at}},
      {Report(']', kRelease), ContactEvent{Contact::kDah, false, at}},
      // Held Ctrl does not make [ another key.
      {Report('[', kPress, 4), ContactEvent{Contact::kDit, true, at}},
      // A [ typed without the protocol has no release: it cannot key.
      {Plain('['), TypedKey{platform::Key('[')}},
      {Report(27, kPress), TypedKey{keys::kEsc}},
      {Report(27, kRelease), std::nullopt},
      {Report(13, kPress), TypedKey{keys::kEnter}},
      {Report(127, kPress), TypedKey{keys::kBackspace}},
      {Report('q', kPress), TypedKey{platform::Key('q')}},
      {Report('q', kRepeat), TypedKey{platform::Key('q')}},
      {Report('q', kPress, 1), TypedKey{platform::Key('Q')}},
      {Report('c', kPress, 4), TypedKey{platform::Key('\x03')}},
      {Report(kitty::kLeftShift, kPress, 1), std::nullopt},
      {Report(1, kPress, 0, 'A'), TypedKey{keys::kUp}},
      {Report(3, kPress, 0, '~'), TypedKey{keys::kDel}},
      {Plain(1, 0, 'P'), TypedKey{platform::Key::Extended(';')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::KeyInputFromKitty(c.key, paddles, at), c.event)
        << "code " << c.key.code << " final " << c.key.final << " action " << static_cast<int>(c.key.action);
  }
  // With a straight key on space, space keys the straight contact and the paddle keys stop
  // counting as contacts.
  const auto straight = platform::TerminalContactKeys::StraightOn(' ');
  EXPECT_EQ(platform::KeyInputFromKitty(Report(' ', kPress), straight, at),
            KeyInputEvent(ContactEvent{Contact::kStraight, true, at}));
  // Left Ctrl is no contact in this set and no typed key, so it yields nothing.
  EXPECT_EQ(platform::KeyInputFromKitty(Report(kitty::kLeftCtrl, kPress, 4), straight, at), std::nullopt);
}

// Names match regardless of letter case ("Z" gives 'z'), and "ctrl" stands for Left Ctrl.
// KittyKeyName shows a readable form of the code. Empty, unknown and control-character names give
// no code.
TEST(KittyKeys, KeyNamesAndTheirCodes) {
  const struct {
    const char* name;
    std::optional<std::uint32_t> code;
    const char* shown;
  } cases[] = {
      {"left-ctrl", kitty::kLeftCtrl, "Left Ctrl"},
      {"ctrl", kitty::kLeftCtrl, "Left Ctrl"},
      {"right-ctrl", kitty::kRightCtrl, "Right Ctrl"},
      {"right-alt", kitty::kRightAlt, "Right Alt"},
      {"space", ' ', "Space"},
      {"[", '[', "["},
      {"Z", 'z', "z"},
      {"", std::nullopt, ""},
      {"ctl", std::nullopt, ""},
      {"\x7f", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::KittyKeyCode(c.name), c.code) << c.name;
    if (c.code) {
      EXPECT_EQ(platform::KittyKeyName(*c.code), c.shown) << c.name;
    }
  }
}

}  // namespace
