/*
 * Checks how a Windows console key event becomes a PC key, by comparing the character codes that
 * key gives with the expected ones. One table of events serves two tests: sent as presses, its
 * rows must give their listed codes, and sent as releases, the same rows must give no key. A third
 * test feeds whole sequences of events, because a code typed on the keypad with Alt held arrives
 * only when Alt is released.
 */
#include "platform/windows/console_keys.hh"

#include <gtest/gtest.h>

#include <vector>

namespace vortelin {
namespace {

namespace state = console_state;

// The modifier words are bit sets joined with |. With zero the enhanced bit is clear too, so scan
// code 0x48 with kNone is the keypad's Up and with kGrey the grey one.
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kShift = state::kShift;
// The left-hand bits stand for Ctrl and Alt in general; rows about the right-hand keys name those
// bits themselves.
constexpr std::uint32_t kCtrl = state::kLeftCtrl;
constexpr std::uint32_t kAlt = state::kLeftAlt;
// Describes the key itself, not another key held with it. It separates keys that share a scan
// code: 0x37 is the keypad's * without it and PrtSc with it.
constexpr std::uint32_t kGrey = state::kEnhanced;
// Both bits are also what Ctrl+Alt sets, apart from the side of Alt, so the character has to
// decide: 0x10 with '@' must give 64, while F1 without a character counts as Alt+F1 and gives 0,
// 104.
constexpr std::uint32_t kAltGr = state::kRightAlt | state::kLeftCtrl;
constexpr std::uint32_t kNumLock = state::kNumLock;

// The press flag is left out because each test that walks the table sets it.
struct Case {
  const char* name;
  // The key's position, not its letter: a German z comes with 0x15. It is 0 for a character that
  // comes without a key.
  std::uint16_t scan_code;
  // A single UTF-16 unit, 0 where the event carries no character.
  char16_t character;
  std::uint32_t modifiers;
  // One code for a character, 0 and a second code for an extended key, such as 0, 59 for F1, and
  // empty where the press must give nothing.
  std::vector<int> chars;
};

// Copies the codes into a vector of int, which compares directly with the expected list. A key
// without codes gives an empty vector.
std::vector<int> Chars(const PcKey& key) {
  // Kept in a local so that both iterators below come from the same object.
  const PcKeyChars chars = CharsOf(key);
  return {chars.begin(), chars.end()};
}

// Key events as a Windows console reports them, with a US layout unless
// the name says otherwise.
const Case kCases[] = {
    // Letters take the layout's character; Ctrl its control character,
    // Alt the scan code.
    {"u", 0x16, u'u', kNone, {117}},
    {"Shift+U", 0x16, u'U', kShift, {85}},
    {"U with CapsLock", 0x16, u'U', state::kCapsLock, {85}},
    {"German z on the US y key", 0x15, u'z', kNone, {122}},
    {"Ctrl+A", 0x1E, 0x01, kCtrl, {1}},
    {"right Ctrl+Shift+A", 0x1E, 0x01, state::kRightCtrl | kShift, {1}},
    {"Ctrl+A without a character", 0x1E, 0, kCtrl, {1}},
    {"German Ctrl+Z on the US y key", 0x15, 0x1A, kCtrl, {26}},
    {"Alt+A", 0x1E, u'a', kAlt, {0, 30}},
    {"Alt+Shift+A", 0x1E, u'A', kAlt | kShift, {0, 30}},
    {"right Alt+Z", 0x2C, u'z', state::kRightAlt, {0, 44}},
    {"Ctrl+Alt+A, Alt wins", 0x1E, 0x01, kCtrl | kAlt, {0, 30}},
    {"Ctrl+Alt+A without a character", 0x1E, 0, kCtrl | kAlt, {0, 30}},

    // Digit row and punctuation.
    {"Shift+2", 0x03, u'@', kShift, {64}},
    {"Alt+1", 0x02, u'1', kAlt, {0, 120}},
    {"Alt+0", 0x0B, u'0', kAlt, {0, 129}},
    {"Alt+-", 0x0C, u'-', kAlt, {0, 130}},
    {"Alt+=", 0x0D, u'=', kAlt, {0, 131}},
    {"Alt+[", 0x1A, u'[', kAlt, {}},
    {"Ctrl+2", 0x03, 0, kCtrl, {0, 3}},
    {"Ctrl+Shift+2", 0x03, 0, kCtrl | kShift, {0, 3}},
    {"Ctrl+6", 0x07, 0x1E, kCtrl, {30}},
    {"Ctrl+-", 0x0C, 0x1F, kCtrl, {31}},
    {"Ctrl+1", 0x02, 0, kCtrl, {}},
    {"Ctrl+[", 0x1A, 0x1B, kCtrl, {27}},
    {"Ctrl+backslash", 0x2B, 0x1C, kCtrl, {28}},
    {"Ctrl+]", 0x1B, 0x1D, kCtrl, {29}},
    {"Ctrl+;", 0x27, 0, kCtrl, {}},
    {"102nd key", 0x56, u'<', kNone, {60}},
    {"dead key", 0x0D, 0, kNone, {}},

    // Space, Enter, Esc, Backspace, Tab.
    {"Space", 0x39, u' ', kNone, {32}},
    {"Ctrl+Space", 0x39, u' ', kCtrl, {32}},
    {"Alt+Space", 0x39, u' ', kAlt, {32}},
    {"Enter", 0x1C, 0x0D, kNone, {13}},
    {"Ctrl+Enter", 0x1C, 0x0A, kCtrl, {10}},
    {"Alt+Enter", 0x1C, 0x0D, kAlt, {}},
    {"keypad Enter", 0x1C, 0x0D, kGrey, {13}},
    {"Ctrl+keypad Enter", 0x1C, 0x0A, kGrey | kCtrl, {10}},
    {"Esc", 0x01, 0x1B, kNone, {27}},
    {"Esc without its character", 0x01, 0, kNone, {27}},
    {"Shift+Esc", 0x01, 0x1B, kShift, {27}},
    {"Alt+Esc", 0x01, 0x1B, kAlt, {}},
    {"Backspace", 0x0E, 0x08, kNone, {8}},
    {"Ctrl+Backspace", 0x0E, 0x7F, kCtrl, {127}},
    {"Alt+Backspace", 0x0E, 0x08, kAlt, {}},
    {"Tab", 0x0F, 0x09, kNone, {9}},
    {"Shift+Tab", 0x0F, 0x09, kShift, {0, 15}},
    {"Ctrl+Tab", 0x0F, 0, kCtrl, {}},

    // Function keys, with the BIOS's precedence Alt > Ctrl > Shift.
    {"F1", 0x3B, 0, kNone, {0, 59}},
    {"Shift+F1", 0x3B, 0, kShift, {0, 84}},
    {"Ctrl+F1", 0x3B, 0, kCtrl, {0, 94}},
    {"Alt+F1", 0x3B, 0, kAlt, {0, 104}},
    {"Shift+Alt+F1", 0x3B, 0, kShift | kAlt, {0, 104}},
    {"Ctrl+Shift+F2", 0x3C, 0, kCtrl | kShift, {0, 95}},
    {"F10", 0x44, 0, kNone, {0, 68}},
    {"Shift+F10", 0x44, 0, kShift, {0, 93}},
    {"Ctrl+F10", 0x44, 0, kCtrl, {0, 103}},
    {"Alt+F10", 0x44, 0, kAlt, {0, 113}},
    {"F11", 0x57, 0, kNone, {}},
    {"Shift+F12", 0x58, 0, kShift, {}},
    {"AltGr+F1, Alt wins", 0x3B, 0, kAltGr, {0, 104}},

    // Grey keys as their keypad twins.
    {"grey Up", 0x48, 0, kGrey, {0, 72}},
    {"keypad Up", 0x48, 0, kNone, {0, 72}},
    {"Shift+grey Home", 0x47, 0, kGrey | kShift, {0, 71}},
    {"Shift+keypad Home", 0x47, 0, kShift, {0, 71}},
    {"grey Ins", 0x52, 0, kGrey, {0, 82}},
    {"grey Del", 0x53, 0, kGrey, {0, 83}},
    {"PgDn", 0x51, 0, kGrey, {0, 81}},
    {"Ctrl+grey Left", 0x4B, 0, kGrey | kCtrl, {0, 115}},
    {"Ctrl+keypad Left", 0x4B, 0, kCtrl, {0, 115}},
    {"Ctrl+Right", 0x4D, 0, kGrey | kCtrl, {0, 116}},
    {"Ctrl+Home", 0x47, 0, kGrey | kCtrl, {0, 119}},
    {"Ctrl+End", 0x4F, 0, kGrey | kCtrl, {0, 117}},
    {"Ctrl+PgUp", 0x49, 0, kGrey | kCtrl, {0, 132}},
    {"Ctrl+PgDn", 0x51, 0, kGrey | kCtrl, {0, 118}},
    {"Ctrl+grey Up", 0x48, 0, kGrey | kCtrl, {}},
    {"Ctrl+keypad Up", 0x48, 0, kCtrl, {}},
    {"Ctrl+Down", 0x50, 0, kGrey | kCtrl, {}},
    {"Ctrl+Ins", 0x52, 0, kGrey | kCtrl, {}},
    {"Ctrl+Del", 0x53, 0, kGrey | kCtrl, {}},
    {"Alt+grey Home", 0x47, 0, kGrey | kAlt, {}},

    // The keypad's own keys.
    {"keypad 7 with NumLock", 0x47, u'7', kNumLock, {55}},
    {"keypad 5 with NumLock", 0x4C, u'5', kNumLock, {53}},
    {"keypad 5 without NumLock", 0x4C, 0, kNone, {}},
    {"German keypad decimal comma", 0x53, u',', kNumLock, {44}},
    {"keypad *", 0x37, u'*', kNone, {42}},
    {"keypad -", 0x4A, u'-', kNone, {45}},
    {"keypad +", 0x4E, u'+', kShift, {43}},
    {"keypad /", 0x35, u'/', kGrey, {47}},
    {"Ctrl+keypad *", 0x37, 0, kCtrl, {}},
    {"Alt+keypad +", 0x4E, u'+', kAlt, {}},
    {"Ctrl+keypad /", 0x35, 0, kGrey | kCtrl, {}},
    {"PrtSc", 0x37, 0, kGrey, {}},
    {"Ctrl+PrtSc", 0x37, 0, kGrey | kCtrl, {0, 114}},

    // Characters beyond ASCII go through code page 437.
    {"e acute without a key", 0x00, u'\u00E9', kNone, {130}},
    {"French e acute on the 2 key", 0x03, u'\u00E9', kNone, {130}},
    {"British pound", 0x04, u'\u00A3', kShift, {156}},
    {"euro sign, not in code page 437", 0x12, u'\u20AC', kNone, {}},
    {"lone surrogate", 0x00, 0xD83D, kNone, {}},

    // AltGr (right Alt with the left Ctrl the console adds) types its
    // character; Ctrl+Alt does the same where the layout has one.
    {"German AltGr+Q", 0x10, u'@', kAltGr, {64}},
    {"German AltGr+2", 0x03, u'\u00B2', kAltGr, {253}},
    {"German AltGr+E, euro sign", 0x12, u'\u20AC', kAltGr, {}},
    {"German Ctrl+Alt+Q", 0x10, u'@', kCtrl | kAlt, {64}},

    // Keys that are only modifiers or locks.
    {"Shift alone", 0x2A, 0, kShift, {}},
    {"Ctrl alone", 0x1D, 0, kCtrl, {}},
    {"right Ctrl alone", 0x1D, 0, kGrey | state::kRightCtrl, {}},
    {"Alt alone", 0x38, 0, kAlt, {}},
    {"CapsLock", 0x3A, 0, state::kCapsLock, {}},
    {"NumLock", 0x45, 0, kGrey | kNumLock, {}},
    {"Windows key", 0x5B, 0, kGrey, {}},
};

TEST(ConsoleKeys, KeyPressesFollowTheBiosTable) {
  for (const Case& c : kCases) {
    const ConsoleKeyEvent event{true, c.scan_code, c.character, c.modifiers};
    // EXPECT lets the loop go on after a mismatch, so one run names every failing row.
    EXPECT_EQ(Chars(PcKeyFromConsole(event)), c.chars) << c.name;
  }
}

// Holds for the table because its row for Alt alone has no character. A row with scan code 0x38
// and a character would not fit here, as the next test expects that release to deliver it.
TEST(ConsoleKeys, ReleasesDeliverNothing) {
  for (const Case& c : kCases) {
    const ConsoleKeyEvent event{false, c.scan_code, c.character, c.modifiers};
    EXPECT_EQ(PcKeyFromConsole(event), PcKey::None()) << c.name;
  }
}

// A code typed with Alt on the keypad: the console reports the digits as
// Alt with keypad keys, then the character with the release of Alt. The
// PC gives that code, a letter or Enter included.
TEST(ConsoleKeys, AltWithKeypadDigitsTypesTheCodeOnRelease) {
  constexpr std::uint16_t kAltKey = 0x38;
  const struct {
    const char* name;
    // Scan codes of the digit keys, not the digits: 8 and 1 are 0x48 and 0x4F.
    std::vector<std::uint16_t> keypad_keys;
    // Given ready-made with the release of Alt; nothing in this test works it out from the digits.
    char16_t character;
    std::vector<int> chars;
  } cases[] = {
      {"Alt+8 1, Q", {0x48, 0x4F}, u'Q', {81}},
      {"Alt+1 3, Enter", {0x4F, 0x51}, u'\r', {13}},
      {"Alt+1 3 0, e acute", {0x4F, 0x51, 0x52}, u'\u00E9', {130}},
      {"Alt+2 2 4, alpha", {0x50, 0x50, 0x4B}, u'\u03B1', {224}},
      {"Alt+0 1 2 8, euro sign, not in code page 437", {0x52, 0x4F, 0x50, 0x48}, u'\u20AC', {}},
  };
  for (const auto& c : cases) {
    // Gathers the codes of the whole sequence, so a digit press that wrongly gave a code of its
    // own would show up ahead of the expected one.
    std::vector<int> got;
    const auto feed = [&](const ConsoleKeyEvent& event) {
      const std::vector<int> chars = Chars(PcKeyFromConsole(event));
      got.insert(got.end(), chars.begin(), chars.end());
    };
    feed({true, kAltKey, 0, kAlt | kNumLock});
    for (const std::uint16_t key : c.keypad_keys) {
      // Sent with Alt still held and no character, so neither the press nor the release of a digit
      // may add anything.
      feed({true, key, 0, kAlt | kNumLock});
      feed({false, key, 0, kAlt | kNumLock});
    }
    // Alt's own bit is already clear in its release, and only NumLock remains. For U+03B1 this
    // event must add 224, the character's place in code page 437; the euro sign has none and adds
    // nothing.
    feed({false, kAltKey, c.character, kNumLock});
    EXPECT_EQ(got, c.chars) << c.name;
  }
}

}  // namespace
}  // namespace vortelin
