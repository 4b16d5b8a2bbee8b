// The terminal's own modes for the run, and what the terminal type changes:
// keypad-transmit mode, xterm's meta-sends-escape, kitty's flags, erasing
// without back-colour erase, and the keys whose bytes mean different things.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "platform/terminal/frame_encoder.hh"

namespace vortelin::testing {
namespace {

using K = Keystroke;

// kitty push, keypad transmit (DECCKM, DECKPAM), XTSAVE and set of 1036.
constexpr std::string_view kSetWithKeypad = "\x1b[>1u\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kResetWithKeypad = "\x1b[?1036r\x1b[?1l\x1b>\x1b[<u";
constexpr std::string_view kSetWithoutKeypad = "\x1b[>1u\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kResetWithoutKeypad = "\x1b[?1036r\x1b[<u";

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct ModesCase {
  const char* name;
  std::string term;
  std::string_view set;
  std::string_view reset;
  bool keypad_transmit;
};

void PrintTo(const ModesCase& modes, std::ostream* out) { *out << modes.name; }

class ModesTest : public VortelinTest, public ::testing::WithParamInterface<ModesCase> {};

// Set with the first frame, in its write, and undone at the end before the
// cursor goes below the screen. libvterm shows the keypad modes through the
// bytes its keyboard sends; it knows nothing of the others.
TEST_P(ModesTest, AreSetForTheRunAndUndoneAtTheEnd) {
  const ModesCase& modes = GetParam();
  PtySession& session = StartAtMenu(PtyOptions::Term(modes.term));
  EXPECT_TRUE(session.output().starts_with(std::string(modes.set) + "\x1b[?25l"));
  EXPECT_EQ(session.KeyBytes(K::Key(VTERM_KEY_UP)), modes.keypad_transmit ? "\x1bOA" : "\x1b[A");
  EXPECT_EQ(session.KeyBytes(K::Key(VTERM_KEY_KP_7)), modes.keypad_transmit ? "\x1bOw" : "7");

  // Keypad keys in either mode stay keypad keys: SS3 q is not Q, SS3 s not S.
  session.Press({K::Key(VTERM_KEY_KP_1), K::Key(VTERM_KEY_KP_3), K::Key(VTERM_KEY_KP_ENTER),
                 K::Key(VTERM_KEY_KP_MINUS), K::Key(VTERM_KEY_KP_DIVIDE), K::Char('e')});
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({"q"}));
  const std::string& output = session.output();
  EXPECT_TRUE(output.ends_with(std::string(modes.reset) + FrameEncoder().Finish({25, 80})));
  EXPECT_EQ(Count(output, "\x1b[?1036s"), 1u);
  EXPECT_EQ(Count(output, "\x1b[?1036r"), 1u);
  EXPECT_EQ(session.KeyBytes(K::Key(VTERM_KEY_UP)), "\x1b[A");
  EXPECT_EQ(session.KeyBytes(K::Key(VTERM_KEY_KP_7)), "7");
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

// urxvt's application keypad sends Ctrl with its cursor keys as the keys
// alone, and the Linux console's sends digits and cursor keys alike: both
// keep their numeric keypad.
INSTANTIATE_TEST_SUITE_P(
    ByTerm, ModesTest,
    ::testing::Values(
        ModesCase{"Xterm", "xterm-256color", kSetWithKeypad, kResetWithKeypad, true},
        ModesCase{"St", "st-256color", kSetWithKeypad, kResetWithKeypad, true},
        ModesCase{"Kitty", "xterm-kitty", kSetWithKeypad, kResetWithKeypad, true},
        ModesCase{"Screen", "screen", kSetWithKeypad, kResetWithKeypad, true},
        ModesCase{"Tmux", "tmux-256color", kSetWithKeypad, kResetWithKeypad, true},
        ModesCase{"Rxvt", "rxvt-unicode-256color", kSetWithoutKeypad, kResetWithoutKeypad, false},
        ModesCase{"Linux", "linux", kSetWithoutKeypad, kResetWithoutKeypad, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The erases (ED, EL, ECH) in `output` made while a background colour was
// set, described; empty when every erase leaves the default colours.
std::string ErasesInAColour(std::string_view output) {
  std::string found;
  bool coloured = false;
  for (std::size_t i = 0; i + 1 < output.size(); ++i) {
    if (output[i] != '\x1b' || output[i + 1] != '[') continue;
    std::size_t j = i + 2;
    const bool private_marker = j < output.size() && output[j] >= '<' && output[j] <= '?';
    std::vector<int> params{0};
    for (; j < output.size() && output[j] >= '0' && output[j] <= ';'; ++j) {
      if (output[j] == ';') {
        params.push_back(0);
      } else if (output[j] != ':') {
        params.back() = params.back() * 10 + (output[j] - '0');
      }
    }
    if (j >= output.size() || private_marker) continue;
    const char final = output[j];
    if (final == 'm') {
      for (std::size_t p = 0; p < params.size(); ++p) {
        const int value = params[p];
        if (value == 0 || value == 49) coloured = false;
        if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107) || value == 48) {
          coloured = true;
        }
        if (value == 38 || value == 48) p = params.size();  // extended colour: the rest is its
      }
    } else if ((final == 'J' || final == 'K' || final == 'X') && coloured) {
      found += " CSI " + std::to_string(params[0]) + final + " at byte " + std::to_string(i) + ";";
    }
  }
  return found;
}

// GNU screen erases in its default colours, whatever the current ones: the
// screen is painted cell by cell instead, the first frame, a repaint after
// a resize and the protocol window's erase alike.
TEST_F(VortelinTest, ScreenWithoutBackColourEraseIsPaintedNeverErasedInAColour) {
  PtySession& session = StartAtMenu(PtyOptions::Term("screen"));
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  session.Resize(26, 90);
  ASSERT_TRUE(session.WaitUntil([&] { return Count(session.output(), "\x1b[2J") == 2; }));
  ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
  session.Type("D");
  ASSERT_TRUE(session.WaitUntil([&] { return WindowShown(session); }));
  session.Press(K::Key(VTERM_KEY_ESCAPE));
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.CodePoint(25, 30) == U' ' && session.PcAttribute(25, 60) == 0x0E; }));
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(ScreenDifferences(session, [](int r, int c) { return ProtocolCell(r, c, true, false); }),
            "");
  EXPECT_EQ(ErasesInAColour(session.output()), "");
  // What lies beyond 80 x 25 is erased, in the default colours.
  EXPECT_EQ(session.RowText(26), std::string(90, ' '));
  EXPECT_EQ(session.Background(10, 85), -1);
}

TEST_F(VortelinTest, TerminalsWithBackColourEraseAreErasedInTheCommonestBlank) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color-bce"}) {
    SCOPED_TRACE(term);
    PtySession& session = StartAtMenu(PtyOptions::Term(term));
    session.Type("Q");
    EXPECT_EQ(session.WaitExit(), 0);
    EXPECT_NE(ErasesInAColour(session.output()), "");
    EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  }
}

struct KeyBytesCase {
  const char* name;
  std::string term;
  std::string bytes;  // sent in one write at the menu
  std::string script;
};

void PrintTo(const KeyBytesCase& key, std::ostream* out) { *out << key.name; }

class KeyBytesTest : public VortelinTest, public ::testing::WithParamInterface<KeyBytesCase> {};

TEST_P(KeyBytesTest, WriteTheScriptOfTheirKey) {
  PtySession& session = StartAtMenu(PtyOptions::Term(GetParam().term));
  session.SendBytes(GetParam().bytes);
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), GetParam().script);
}

// U opens the upload window, then a bare CSI P: kitty's F1 cancels it with
// its 0 (its scan code 59 and Z do nothing at the menu, Q quits); the Linux
// console's Pause gives nothing, so Z chooses ZMODEM; st's Delete cancels
// with its 0 and its scan code 83 is S, Special.
INSTANTIATE_TEST_SUITE_P(
    ByTerm, KeyBytesTest,
    ::testing::Values(
        KeyBytesCase{"KittyF1", "xterm-kitty", "U\x1b[PZQ", Script({})},
        KeyBytesCase{"LinuxPause", "linux", "U\x1b[PZQ",
                     Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"})},
        KeyBytesCase{"StDeleteInNumericMode", "st-256color", "U\x1b[PZQ", Script({"special"})},
        KeyBytesCase{"StCtrlEndInNumericMode", "st-256color", "\x1b[JZ",
                     Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"})},
        // A click in column 49 left X10 mouse reporting on: Q + 32 is 81.
        KeyBytesCase{"X10MouseReport", "xterm-256color", "\x1b[M Q%\x1b[M#Q%E", Script({"q"})}),
    [](const auto& test) { return std::string(test.param.name); });

// st with its keypad in numeric mode, as the previous run left it: Delete
// typed before the first frame arrives in st's numeric form.
TEST_F(VortelinTest, StDeleteTypedBeforeTheFirstFrameIsSpecial) {
  PtyOptions options = PtyOptions::Term("st-256color");
  options.typed_ahead = "\x1b[P";
  PtySession& session = Start(options);
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({"special"}));
}

}  // namespace
}  // namespace vortelin::testing
