#include "platform/terminal/key_decoder.hh"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vortelin {
namespace {

using namespace std::string_view_literals;
using Keys = std::vector<int>;

// One row: the bytes a terminal sends and the key characters they give.
struct Case {
  std::string_view bytes;
  Keys keys;
  bool interrupt = false;
};

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x1B) {
      out += "ESC ";
    } else if (b > 0x20 && b < 0x7F) {
      out += ch;
      out += ' ';
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X ", b);
      out += hex;
    }
  }
  return out;
}

Keys Take(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

constexpr TerminalDialect kDialects[] = {TerminalDialect::kXterm, TerminalDialect::kRxvt,
                                         TerminalDialect::kLinux, TerminalDialect::kSt};

const char* Name(TerminalDialect dialect) {
  switch (dialect) {
    case TerminalDialect::kXterm: return "xterm";
    case TerminalDialect::kRxvt: return "rxvt";
    case TerminalDialect::kLinux: return "linux";
    case TerminalDialect::kSt: return "st";
  }
  return "?";
}

// Feeds `bytes` whole, then byte by byte, then followed by a letter: every
// split gives the same keys, nothing is left waiting, and the sequence is
// consumed exactly (the letter after it comes through).
void ExpectCases(const std::vector<Case>& cases, TerminalDialect dialect) {
  SCOPED_TRACE(Name(dialect));
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes));
    {
      KeyDecoder decoder(dialect);
      decoder.Feed(c.bytes);
      EXPECT_FALSE(decoder.AwaitingMore());
      EXPECT_EQ(Take(decoder), c.keys);
      EXPECT_EQ(decoder.TakeInterrupt(), c.interrupt);
    }
    {
      KeyDecoder decoder(dialect);
      for (const char ch : c.bytes) decoder.Feed(std::string_view(&ch, 1));
      EXPECT_EQ(Take(decoder), c.keys) << "fed byte by byte";
    }
    {
      KeyDecoder decoder(dialect);
      decoder.Feed(std::string(c.bytes) + "q");
      Keys expected = c.keys;
      expected.push_back('q');
      EXPECT_EQ(Take(decoder), expected) << "followed by a letter";
    }
  }
}

// Keys of `bytes` once input has paused after them.
Keys DecodePaused(std::string_view bytes, TerminalDialect dialect = TerminalDialect::kXterm) {
  KeyDecoder decoder(dialect);
  decoder.Feed(bytes);
  decoder.InputPaused();
  EXPECT_FALSE(decoder.AwaitingMore());
  return Take(decoder);
}

// Sequences every dialect reads alike.
const std::vector<Case> kCommonCases = {
    // Single bytes
    {"a", {'a'}}, {"Z", {'Z'}}, {"~", {'~'}}, {" ", {32}},
    {"\r", {13}}, {"\n", {10}}, {"\t", {9}}, {"\x7f", {8}}, {"\b", {8}},
    {"\001", {1}}, {"\032", {26}}, {"\034", {28}}, {"\035", {29}}, {"\036", {30}}, {"\037", {31}},
    {"\0"sv, {0, 3}},
    {"\003", {13}, true},
    // ESC + key: Alt
    {"\033a", {0, 30}}, {"\033A", {0, 30}}, {"\033z", {0, 44}}, {"\033m", {0, 50}},
    {"\0331", {0, 120}}, {"\033!", {0, 120}}, {"\0339", {0, 128}}, {"\0330", {0, 129}},
    {"\033-", {0, 130}}, {"\033=", {0, 131}}, {"\033+", {0, 131}},
    {"\033 ", {32}},
    {"\033\003", {0, 46}}, {"\033\001", {0, 30}}, {"\033\n", {0, 36}}, {"\033\032", {0, 44}},
    // Alt with keys the compatible read does not report
    {"\033;", {}}, {"\033'", {}}, {"\033\\", {}}, {"\033,", {}}, {"\033.", {}}, {"\033/", {}},
    {"\033`", {}}, {"\033{", {}}, {"\033\r", {}}, {"\033\x7f", {}}, {"\033\b", {}},
    {"\033\t", {}}, {"\033\034", {}}, {"\033\037", {}}, {"\033\0"sv, {}}, {"\033\xc3\xa9", {}},
    {"\033\033x", {'x'}},  // Alt+Esc, then x
    // Cursor and editing keys
    {"\033[A", {0, 72}}, {"\033[B", {0, 80}}, {"\033[C", {0, 77}}, {"\033[D", {0, 75}},
    {"\033OA", {0, 72}}, {"\033OB", {0, 80}}, {"\033OC", {0, 77}}, {"\033OD", {0, 75}},
    {"\033[H", {0, 71}}, {"\033OH", {0, 71}}, {"\033[1~", {0, 71}}, {"\033[7~", {0, 71}},
    {"\033[F", {0, 79}}, {"\033OF", {0, 79}}, {"\033[4~", {0, 79}}, {"\033[8~", {0, 79}},
    {"\033[5~", {0, 73}}, {"\033[6~", {0, 81}}, {"\033[2~", {0, 82}}, {"\033[3~", {0, 83}},
    {"\033[E", {}}, {"\033OE", {}}, {"\033[G", {}},  // keypad 5
    // F1 to F10
    {"\033OP", {0, 59}}, {"\033OQ", {0, 60}}, {"\033OR", {0, 61}}, {"\033OS", {0, 62}},
    {"\033[[A", {0, 59}}, {"\033[[B", {0, 60}}, {"\033[[C", {0, 61}}, {"\033[[D", {0, 62}},
    {"\033[[E", {0, 63}},
    {"\033[11~", {0, 59}}, {"\033[12~", {0, 60}}, {"\033[13~", {0, 61}}, {"\033[14~", {0, 62}},
    {"\033[15~", {0, 63}}, {"\033[17~", {0, 64}}, {"\033[18~", {0, 65}}, {"\033[19~", {0, 66}},
    {"\033[20~", {0, 67}}, {"\033[21~", {0, 68}},
    {"\033[Z", {0, 15}},
    // xterm modifiers: Shift, Ctrl, Alt, with Alt > Ctrl > Shift and Meta ignored
    {"\033[1;2P", {0, 84}}, {"\033[1;2S", {0, 87}}, {"\033[15;2~", {0, 88}},
    {"\033[21;2~", {0, 93}}, {"\033[1;5P", {0, 94}}, {"\033[1;5R", {0, 96}},
    {"\033[15;5~", {0, 98}}, {"\033[21;5~", {0, 103}},
    {"\033[1;3P", {0, 104}}, {"\033[12;3~", {0, 105}}, {"\033[21;3~", {0, 113}},
    {"\033[1;4P", {0, 104}}, {"\033[1;6Q", {0, 95}}, {"\033[1;7R", {0, 106}},
    {"\033[1;10P", {0, 84}}, {"\033[1;13P", {0, 94}}, {"\033[1P", {0, 59}},
    {"\033[1;2A", {0, 72}}, {"\033[1;2H", {0, 71}}, {"\033[2;2~", {0, 82}}, {"\033[5;2~", {0, 73}},
    {"\033[1;5D", {0, 115}}, {"\033[1;5C", {0, 116}}, {"\033[1;5H", {0, 119}},
    {"\033[1;5F", {0, 117}}, {"\033[5;5~", {0, 132}}, {"\033[6;5~", {0, 118}},
    {"\033[7;5~", {0, 119}}, {"\033[1;6D", {0, 115}},
    {"\033[1;5A", {}}, {"\033[1;5B", {}}, {"\033[2;5~", {}}, {"\033[3;5~", {}},
    {"\033[1;3A", {}}, {"\033[1;3D", {}}, {"\033[5;3~", {}}, {"\033[1;7D", {}}, {"\033[1;4H", {}},
    {"\033[1;5Z", {}}, {"\033\033[Z", {}},
    // rxvt: Shift/Ctrl arrows, $ ^ @ suffixes, an extra ESC for Alt
    {"\033[a", {0, 72}}, {"\033[b", {0, 80}}, {"\033[c", {0, 77}}, {"\033[d", {0, 75}},
    {"\033Oa", {}}, {"\033Ob", {}}, {"\033Oc", {0, 116}}, {"\033Od", {0, 115}},
    {"\033[2$", {0, 82}}, {"\033[7$", {0, 71}}, {"\033[5^", {0, 132}}, {"\033[8^", {0, 117}},
    {"\033[7@", {0, 119}}, {"\033[3^", {}}, {"\033[11^", {0, 94}}, {"\033[15$", {0, 88}},
    {"\033\033[A", {}}, {"\033\033[D", {}}, {"\033\033OP", {0, 104}}, {"\033\033[11~", {0, 104}},
    {"\033\033[5^", {}},
    // Application keypad; the modifier alone after SS3
    {"\033OM", {13}}, {"\033Op", {'0'}}, {"\033Oy", {'9'}}, {"\033Oj", {'*'}}, {"\033Oo", {'/'}},
    {"\033OX", {'='}}, {"\033O2P", {0, 84}}, {"\033O5P", {0, 94}}, {"\033O1;5P", {0, 94}},
    // Keypad digits with Ctrl are Ctrl with the cursor key (the BIOS reads
    // Ctrl before NumLock), with Shift the digit; Alt builds a character code.
    {"\033O5w", {0, 119}}, {"\033O5s", {0, 118}}, {"\033O5t", {0, 115}}, {"\033O5r", {}},
    {"\033O2w", {'7'}}, {"\033O3w", {}}, {"\033O5n", {}},
    {"\033[57406;5u", {0, 119}}, {"\033[57402;5u", {0, 118}}, {"\033[57399;5u", {}},
    {"\033[57406;2u", {'7'}}, {"\033[57406;3u", {}},
    // 8-bit CSI and SS3, raw and as UTF-8
    {"\x9b" "A", {0, 72}}, {"\x9b" "1;5D", {0, 115}}, {"\x8f" "P", {0, 59}},
    {"\xc2\x9b" "B", {0, 80}}, {"\xc2\x8f" "Q", {0, 60}},
    {"\033\x9b" "A", {}}, {"\033\x9b" "11~", {0, 104}},
    // Unknown and foreign sequences, release events
    {"\033[99~", {}}, {"\033[1;5X", {}}, {"\033[?1;2c", {}}, {"\033[12;40R", {}},
    {"\033[200~", {}}, {"\033[ q", {}}, {"\033[?1;2$y", {}}, {"\033[>0u", {}}, {"\033[[Z", {}},
    {"\033Oz", {}}, {"\033O~", {}}, {"\033[1;5;3A", {}}, {"\033[~", {}}, {"\033[^", {}},
    {"\033[1;5^", {}}, {"\033[5;1:3~", {}}, {"\033[1;1:3A", {}}, {"\033[1;5:2D", {0, 115}},
    // A sequence cut short by a control byte: that byte is the next key
    {"\033[1;5\033[B", {0, 80}}, {"\033[12\r", {13}}, {"\033O\r", {0, 24, 13}}, {"\033[\t", {9}},
    {"\033[1;5\003", {13}, true},
    // kitty CSI u
    {"\033[27u", {27}}, {"\033[27;3u", {}}, {"\033[97u", {'a'}}, {"\033[97;2u", {'A'}},
    {"\033[97;3u", {0, 30}}, {"\033[97;4u", {0, 30}}, {"\033[97;5u", {1}}, {"\033[97;6u", {1}},
    {"\033[97;7u", {0, 30}}, {"\033[65;5u", {1}}, {"\033[49;3u", {0, 120}}, {"\033[50;5u", {0, 3}},
    {"\033[91;5u", {27}}, {"\033[32;5u", {32}}, {"\033[32;3u", {32}}, {"\033[59;3u", {}},
    {"\033[99;5u", {13}, true}, {"\033[99;6u", {13}, true}, {"\033[99;7u", {0, 46}},
    {"\033[57362;5u", {13}, true}, {"\033[57362u", {}}, {"\033[57362;3u", {}},
    {"\033[13u", {13}}, {"\033[13;5u", {10}}, {"\033[13;3u", {}},
    {"\033[9u", {9}}, {"\033[9;2u", {0, 15}}, {"\033[9;5u", {}},
    {"\033[127u", {8}}, {"\033[127;5u", {127}}, {"\033[127;3u", {}},
    {"\033[57399u", {'0'}}, {"\033[57408u", {'9'}}, {"\033[57409u", {'.'}}, {"\033[57411u", {'*'}},
    {"\033[57414u", {13}}, {"\033[57414;5u", {10}}, {"\033[57417u", {0, 75}},
    {"\033[57423;5u", {0, 119}}, {"\033[57426u", {0, 83}}, {"\033[57427u", {}}, {"\033[57427~", {}},
    {"\033[57376u", {}}, {"\033[57441u", {}}, {"\033[57358u", {}},
    {"\033[97;3:3u", {}}, {"\033[97;3:2u", {0, 30}}, {"\033[97;1:1u", {'a'}},
    {"\033[97:65;3u", {0, 30}}, {"\033[97;131u", {0, 30}}, {"\033[97;3;97u", {0, 30}},
    {"\033[97;3;1;2u", {}}, {"\033[233u", {130}}, {"\033[233;3u", {}}, {"\033[0u", {}},
    {"\033[99999999999999u", {}}, {"\033[u", {}}, {"\033[1;5:1P", {0, 94}},
    // xterm modifyOtherKeys
    {"\033[27;5;97~", {1}}, {"\033[27;6;65~", {1}}, {"\033[27;3;97~", {0, 30}},
    {"\033[27;5;13~", {10}}, {"\033[27;5;99~", {13}, true},
    // UTF-8 text: the code page 437 code from 128 up, else nothing
    {"é", {130}}, {"É", {144}}, {"ü", {129}}, {"α", {224}}, {"ß", {225}}, {"½", {171}},
    {"\xc2\xa0", {255}}, {"ééa", {130, 130, 'a'}},
    {"€", {}}, {"☺", {}}, {"♪", {}}, {"⌂", {}}, {"😀", {}},
    // Malformed UTF-8 drops only itself
    {"\x80", {}}, {"\xff", {}}, {"\xc0\x81", {}}, {"\xe0\x80\x80", {}}, {"\xed\xa0\x80", {}},
    {"\xf4\x90\x80\x80", {}}, {"\xc3" "A", {'A'}}, {"\xc2" "A", {'A'}}, {"\xe2\x82" "x", {'x'}},
    {"\xe2\x9b" "A", {'A'}},  // not CSI A: 9B continues the character
    {"\xe0\x9d" "A", {'A'}},  // nor an OSC after a lead byte it cannot continue
    {"\xc3\033[A", {0, 72}}, {"\xf0\x9f\x98" "b", {'b'}},
};

TEST(KeyDecoder, CommonSequencesInEveryDialect) {
  for (const TerminalDialect dialect : kDialects) ExpectCases(kCommonCases, dialect);
}

TEST(KeyDecoder, HighFunctionKeysAreF11UpOnXtermAndSt) {
  for (const TerminalDialect dialect : {TerminalDialect::kXterm, TerminalDialect::kSt}) {
    ExpectCases({{"\033[23~", {}}, {"\033[24~", {}}, {"\033[23;2~", {}}, {"\033[24;5~", {}},
                 {"\033[25~", {}}, {"\033[28~", {}}, {"\033[34~", {}},   {"\033[23^", {}},
                 {"\033[23$", {}}, {"\033\033[23~", {}}},
                dialect);
  }
}

TEST(KeyDecoder, HighFunctionKeysAreShiftedOnRxvtAndLinux) {
  for (const TerminalDialect dialect : {TerminalDialect::kRxvt, TerminalDialect::kLinux}) {
    ExpectCases(
      {
          {"\033[23~", {0, 84}}, {"\033[24~", {0, 85}}, {"\033[25~", {0, 86}},
          {"\033[26~", {0, 87}}, {"\033[28~", {0, 88}}, {"\033[29~", {0, 89}},
          {"\033[31~", {0, 90}}, {"\033[32~", {0, 91}}, {"\033[33~", {0, 92}},
          {"\033[34~", {0, 93}},
          {"\033[23^", {0, 94}}, {"\033[34^", {0, 103}},  // Ctrl+Shift+F1 is Ctrl+F1
          {"\033[23$", {}}, {"\033[24@", {}},             // Shift+F11, Ctrl+Shift+F12
          {"\033\033[23~", {0, 104}}, {"\033[23;3~", {0, 104}},
          {"\033[27~", {}}, {"\033[30~", {}}, {"\033[35~", {}},
      },
      dialect);
  }
}

// Bytes as real terminals sent them, with the keys the PC gives for the key
// pressed; each was a fault once. The dialect is the one of the terminal's
// own TERM (kitty's xterm-kitty reads as xterm).
TEST(KeyDecoder, FaultsCapturedFromRealTerminals) {
  // st, keypad in application mode (as vortelin runs it): Delete, Insert,
  // Ctrl+End, Shift+Home. Typed ahead, in numeric mode: the same keys, then
  // Shift+Delete, Shift+End, Shift+Insert and Ctrl+Insert.
  ExpectCases({{"\033[3~", {0, 83}}, {"\033[2~", {0, 82}}, {"\033[1;5F", {0, 117}},
               {"\033[1;2H", {0, 71}},
               {"\033[P", {0, 83}}, {"\033[4h", {0, 82}}, {"\033[J", {0, 117}},
               {"\033[2J", {0, 71}}, {"\033[2K", {0, 83}}, {"\033[K", {0, 79}},
               {"\033[4l", {0, 82}}, {"\033[L", {}}},
              TerminalDialect::kSt);
  // kitty with its keyboard flags pushed: F1 to F4.
  ExpectCases({{"\033[P", {0, 59}}, {"\033[Q", {0, 60}}, {"\033[R", {0, 61}}, {"\033[S", {0, 62}},
               // Ctrl with keypad 7 (NumLock on, so the lock bit is set too).
               {"\033[57406;133u", {0, 119}}},
              TerminalDialect::kXterm);
  // The Linux console's Pause is the same bare CSI P.
  ExpectCases({{"\033[P", {}}}, TerminalDialect::kLinux);
  // xterm without meta-sends-escape: Alt+Q as the letter + 128 (ñ), which
  // the decoder must take as the typed ñ (164), and Alt+X as ø, which code
  // page 437 lacks. With the mode set for the run, ESC and the letter.
  ExpectCases({{"\xc3\xb1", {164}}, {"\xc3\xb8", {}}, {"\033q", {0, 16}}, {"\033x", {0, 45}}},
              TerminalDialect::kXterm);
  // xterm's application keypad: Enter, Ctrl+Enter, Shift+Enter, * + - / ,
  // and =; the digits as libvterm sends them.
  ExpectCases({{"\033OM", {13}}, {"\033O5M", {10}}, {"\033O2M", {13}}, {"\033Oj", {'*'}},
               {"\033Ok", {'+'}}, {"\033Om", {'-'}}, {"\033Oo", {'/'}}, {"\033Ol", {','}},
               {"\033OX", {'='}}, {"\033Op", {'0'}}, {"\033Ow", {'7'}}, {"\033Oy", {'9'}},
               {"\033On", {'.'}}},
              TerminalDialect::kXterm);
}

// A bare CSI P and st's numeric-keypad forms, in each dialect: xterm,
// rxvt, Linux console, st.
TEST(KeyDecoder, SequencesWhoseMeaningDependsOnTheDialect) {
  struct Row {
    std::string_view bytes;
    Keys xterm, rxvt, linux, st;
  };
  const Row rows[] = {
      {"\033[P", {0, 59}, {0, 59}, {}, {0, 83}},
      {"\033[4h", {}, {}, {}, {0, 82}},
      {"\033[4l", {}, {}, {}, {0, 82}},
      {"\033[J", {}, {}, {}, {0, 117}},
      {"\033[2J", {}, {}, {}, {0, 71}},
      {"\033[K", {}, {}, {}, {0, 79}},
      {"\033[2K", {}, {}, {}, {0, 83}},
      {"\033[1J", {}, {}, {}, {}},
      {"\033[4;2h", {}, {}, {}, {}},
      {"\033[?4h", {}, {}, {}, {}},
      {"\033[1;2P", {0, 84}, {0, 84}, {0, 84}, {0, 84}},
  };
  for (const Row& row : rows) {
    ExpectCases({{row.bytes, row.xterm}}, TerminalDialect::kXterm);
    ExpectCases({{row.bytes, row.rxvt}}, TerminalDialect::kRxvt);
    ExpectCases({{row.bytes, row.linux}}, TerminalDialect::kLinux);
    ExpectCases({{row.bytes, row.st}}, TerminalDialect::kSt);
  }
}

// A click sends CSI M and three raw bytes: button, column and row, each
// + 32. A click in column 49 once read as Q and quit.
TEST(KeyDecoder, X10MouseReportIsDroppedWhole) {
  for (const TerminalDialect dialect : kDialects) {
    ExpectCases({{"\033[M Q%", {}},          // button 1 pressed at column 49, row 5
                 {"\033[M#Q%", {}},          // released
                 {"\033[M`!!", {}},          // wheel up
                 {"\033[M \xa0\xff", {}},    // columns past 95 give raw bytes from 128 up
                 {"\033[M\033[A", {}},       // whatever the three bytes are
                 {"\x9b" "M q1", {}},        // 8-bit CSI
                 {"\033[<0;49;5M", {}},      // SGR reports were dropped already
                 {"\033[<0;49;5m", {}},
                 {"\033[0;49;5M", {}}},      // urxvt's decimal report
                dialect);
    // Cut short by the pause, it is dropped as far as it came: st's
    // Ctrl+Delete is this alone.
    EXPECT_EQ(DecodePaused("\033[M", dialect), Keys{});
    EXPECT_EQ(DecodePaused("\033[M Q", dialect), Keys{});
  }
  KeyDecoder decoder;
  decoder.Feed("\033[M Q");
  EXPECT_TRUE(decoder.AwaitingMore());
  decoder.Feed("%q");
  EXPECT_EQ(Take(decoder), Keys{'q'});
}

TEST(KeyDecoder, EveryPrintableByteIsItself) {
  for (int c = 0x20; c < 0x7F; ++c) {
    KeyDecoder decoder;
    const char ch = static_cast<char>(c);
    decoder.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(Take(decoder), Keys{c}) << c;
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForThePause) {
  KeyDecoder decoder;
  decoder.Feed("\033");
  EXPECT_TRUE(decoder.AwaitingMore());
  EXPECT_FALSE(decoder.HasKey());
  decoder.InputPaused();
  EXPECT_FALSE(decoder.AwaitingMore());
  EXPECT_EQ(Take(decoder), Keys{27});

  decoder.Feed("\033");
  decoder.Feed("x");  // came in time: Alt+X
  EXPECT_EQ(Take(decoder), (Keys{0, 45}));
  EXPECT_FALSE(decoder.AwaitingMore());

  decoder.InputPaused();  // nothing held: nothing happens
  EXPECT_FALSE(decoder.HasKey());
}

TEST(KeyDecoder, EscapeEscape) {
  KeyDecoder decoder;
  decoder.Feed("\033\033");
  EXPECT_TRUE(decoder.AwaitingMore()) << "may still be Alt with a sequence";
  decoder.InputPaused();
  EXPECT_EQ(Take(decoder), Keys{}) << "Alt+Esc";

  EXPECT_EQ(DecodePaused("\033\033\033"), Keys{27});
  EXPECT_EQ(DecodePaused("\033\033O"), (Keys{0, 24}));
  EXPECT_EQ(DecodePaused("\033\033["), Keys{});
}

TEST(KeyDecoder, IncompleteSequencesAtThePause) {
  EXPECT_EQ(DecodePaused("\033["), Keys{}) << "Alt+[";
  EXPECT_EQ(DecodePaused("\033O"), (Keys{0, 24})) << "Alt+Shift+O";
  EXPECT_EQ(DecodePaused("\033[1;5"), Keys{});
  EXPECT_EQ(DecodePaused("\033[["), Keys{});
  EXPECT_EQ(DecodePaused("\033[?"), Keys{});
  EXPECT_EQ(DecodePaused("\x9b"), Keys{});
  EXPECT_EQ(DecodePaused("\xc2\x9b"), Keys{});
  EXPECT_EQ(DecodePaused("\033\xc3"), Keys{});

  KeyDecoder decoder;
  decoder.Feed("\033[1;5");
  EXPECT_TRUE(decoder.AwaitingMore());
  decoder.InputPaused();
  decoder.Feed("A");  // after the pause a new key starts
  EXPECT_EQ(Take(decoder), Keys{'A'});
}

// ESC P, ESC ], ESC _, ESC ^ and ESC X begin a control string unless the
// pause follows, as ESC [ begins CSI: alone they are Alt with the key.
TEST(KeyDecoder, StringIntroducerAloneAtThePauseIsAltWithItsKey) {
  EXPECT_EQ(DecodePaused("\033P"), (Keys{0, 25})) << "Alt+Shift+P";
  EXPECT_EQ(DecodePaused("\033X"), (Keys{0, 45})) << "Alt+Shift+X";
  EXPECT_EQ(DecodePaused("\033_"), (Keys{0, 130})) << "Alt+Shift+-";
  EXPECT_EQ(DecodePaused("\033^"), (Keys{0, 125})) << "Alt+Shift+6";
  EXPECT_EQ(DecodePaused("\033]"), Keys{}) << "Alt+]";
  EXPECT_EQ(DecodePaused("\x90"), Keys{});
  EXPECT_EQ(DecodePaused("\xc2\x9d"), Keys{});
  EXPECT_EQ(DecodePaused("\033P\033"), (Keys{0, 25, 27}));

  KeyDecoder decoder;
  decoder.Feed("\033P");
  EXPECT_TRUE(decoder.AwaitingMore());
  EXPECT_FALSE(decoder.HasKey());
  decoder.InputPaused();
  decoder.Feed("e");
  EXPECT_EQ(Take(decoder), (Keys{0, 25, 'e'}));
}

const std::string_view kStringIntroducers[] = {
    "\033P", "\033]", "\033_", "\033^", "\033X",                  // DCS OSC APC PM SOS
    "\x90", "\x9d", "\x9f", "\x9e", "\x98",                       // 8-bit
    "\xc2\x90", "\xc2\x9d", "\xc2\x9f", "\xc2\x9e", "\xc2\x98"};  // 8-bit as UTF-8

// What terminals answer to queries a program left: a DCS (XTVERSION,
// DECRQSS), an OSC (a colour, a title), kitty's APC. None is a key.
TEST(KeyDecoder, ControlStringsAreDroppedWhole) {
  const std::string_view bodies[] = {
      ">|XTerm(379)", "1$r2 q", "11;rgb:0000/0000/0000", "Gi=31;OK", "",
      "l\xc3\x9c" "ber",  // a title, "Über": the 9C of Ü (C3 9C) is no ST
      "\x9b" "A",          // nor is an 8-bit CSI inside a key
  };
  const std::string_view terminators[] = {"\033\\", "\a", "\x9c", "\xc2\x9c"};
  std::vector<std::string> strings;
  for (const std::string_view intro : kStringIntroducers) {
    for (const std::string_view body : bodies) {
      for (const std::string_view end : terminators) {
        strings.push_back(std::string(intro) + std::string(body) + std::string(end));
      }
    }
  }
  std::vector<Case> cases;
  for (const std::string& bytes : strings) cases.push_back({bytes, {}});
  for (const TerminalDialect dialect : kDialects) ExpectCases(cases, dialect);
}

TEST(KeyDecoder, ControlStringsBetweenKeys) {
  KeyDecoder decoder;
  decoder.Feed("u\033]11;rgb:0000/0000/0000\033\\z\033P>|XTerm(379)\033\\\033[B"
               "\x90" "1$r2 q\x9c" "e\033]4;1;rgb:cdcd/0000/0000\aq");
  EXPECT_EQ(Take(decoder), (Keys{'u', 'z', 0, 80, 'e', 'q'}));
  EXPECT_FALSE(decoder.AwaitingMore());
}

// A byte that no string carries ends it short and is a key, as in a CSI
// sequence; so is ESC with anything but the backslash of ST. Right after
// the introducer, the introducer was Alt with its key.
TEST(KeyDecoder, ControlStringCutShort) {
  ExpectCases({{"\033P1$r\r", {13}}, {"\033]11;rgb:\003", {13}, true}, {"\033P>|\033[A", {0, 72}},
               {"\033_Gi=1\033q", {0, 16}}, {"\x9d" "11\t", {9}}, {"\xc2\x90" "1\033OP", {0, 59}},
               {"\033P\r", {0, 25, 13}}, {"\033X\033x", {0, 45, 0, 45}}, {"\033]\t", {9}},
               {"\x90\r", {13}}},
              TerminalDialect::kXterm);
}

TEST(KeyDecoder, ControlStringSplitAcrossFeeds) {
  KeyDecoder decoder;
  decoder.Feed("a\033");
  decoder.Feed("P");
  EXPECT_EQ(Take(decoder), Keys{'a'});
  EXPECT_TRUE(decoder.AwaitingMore()) << "Alt+P, or a string";
  decoder.Feed(">|XTe");
  decoder.Feed("rm(379)\033");
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.AwaitingMore());
  decoder.Feed("\\e");
  EXPECT_EQ(Take(decoder), Keys{'e'});
  EXPECT_FALSE(decoder.AwaitingMore());

  decoder.Feed("\xc2\x9d" "11;rgb:0/0/0\xc2");  // ST as UTF-8, split
  EXPECT_TRUE(decoder.AwaitingMore());
  decoder.Feed("\x9c" "s");
  EXPECT_EQ(Take(decoder), Keys{'s'});
}

// Cut short by the pause, a string is dropped as far as it came, as a CSI
// sequence is, and the keys after the pause come through.
TEST(KeyDecoder, ControlStringOpenAtThePause) {
  for (const std::string_view intro : kStringIntroducers) {
    SCOPED_TRACE(Escaped(intro));
    KeyDecoder decoder;
    decoder.Feed(std::string(intro) + ">|XTerm(3");
    EXPECT_TRUE(decoder.AwaitingMore());
    decoder.InputPaused();
    EXPECT_FALSE(decoder.AwaitingMore());
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed("e");
    EXPECT_EQ(Take(decoder), Keys{'e'});
  }
  // An ESC at its end is half an ST, not the Esc key.
  EXPECT_EQ(DecodePaused("\033P1$r\033"), Keys{});
}

// A string that never ends takes kMaxStringBytes bytes after its
// introducer; the next are keys.
TEST(KeyDecoder, OverlongControlStringEndsAtTheBound) {
  for (const std::string_view intro : {"\033P"sv, "\033]"sv, "\x9f"sv, "\xc2\x98"sv}) {
    SCOPED_TRACE(Escaped(intro));
    KeyDecoder decoder;
    decoder.Feed(std::string(intro) + std::string(kMaxStringBytes - 1, 'x'));
    EXPECT_TRUE(decoder.AwaitingMore());
    decoder.Feed("T");  // its last byte
    EXPECT_FALSE(decoder.HasKey());
    EXPECT_FALSE(decoder.AwaitingMore());
    decoder.Feed("e\033[B\033\\");
    EXPECT_EQ(Take(decoder), (Keys{'e', 0, 80}));
  }
  KeyDecoder decoder;
  decoder.Feed("\033]" + std::string(3 * kMaxStringBytes, 'x') + "e");
  Keys expected(2 * kMaxStringBytes, 'x');
  expected.push_back('e');
  EXPECT_EQ(Take(decoder), expected);
}

TEST(KeyDecoder, SequenceSplitAcrossFeeds) {
  KeyDecoder decoder;
  decoder.Feed("a\033[1");
  EXPECT_EQ(Take(decoder), Keys{'a'});
  EXPECT_TRUE(decoder.AwaitingMore());
  decoder.Feed(";5");
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("Db\033");
  EXPECT_EQ(Take(decoder), (Keys{0, 115, 'b'}));
  decoder.Feed("[57399u\xc3");
  EXPECT_EQ(Take(decoder), Keys{'0'});
  EXPECT_TRUE(decoder.AwaitingMore()) << "half a UTF-8 character";
  decoder.Feed("\xa9");
  EXPECT_EQ(Take(decoder), Keys{130});
  EXPECT_FALSE(decoder.AwaitingMore());
}

TEST(KeyDecoder, IncompleteUtf8AtThePauseIsDropped) {
  EXPECT_EQ(DecodePaused("\xc3"), Keys{});
  EXPECT_EQ(DecodePaused("\xe2\x82"), Keys{});
  EXPECT_EQ(DecodePaused("\xf0\x9f\x98"), Keys{});
  EXPECT_EQ(DecodePaused("a\xe2"), Keys{'a'});
}

TEST(KeyDecoder, TypeAheadKeepsItsOrder) {
  KeyDecoder decoder;
  decoder.Feed("a\033[Bb\033OP\xc3\xa9\033[6~\r");
  EXPECT_EQ(Take(decoder), (Keys{'a', 0, 80, 'b', 0, 59, 130, 0, 81, 13}));
}

TEST(KeyDecoder, InterruptIsReportedOnceAndLeaves13) {
  KeyDecoder decoder;
  decoder.Feed("a\003b\003");
  EXPECT_EQ(Take(decoder), (Keys{'a', 13, 'b', 13}));
  EXPECT_TRUE(decoder.TakeInterrupt());
  EXPECT_FALSE(decoder.TakeInterrupt());

  decoder.Feed("\033\003");  // Alt+C wins over Ctrl+C
  EXPECT_EQ(Take(decoder), (Keys{0, 46}));
  EXPECT_FALSE(decoder.TakeInterrupt());

  decoder.Feed("\033[99;5u");
  EXPECT_TRUE(decoder.TakeInterrupt());
  EXPECT_EQ(Take(decoder), Keys{13});
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWhole) {
  const std::string run(100000, '1');
  {
    KeyDecoder decoder;
    decoder.Feed("\033[" + run);
    EXPECT_TRUE(decoder.AwaitingMore());
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed(run + ";2" + run + "Az");
    EXPECT_EQ(Take(decoder), Keys{'z'});
    EXPECT_FALSE(decoder.AwaitingMore());
  }
  {
    KeyDecoder decoder;
    for (int i = 0; i < 1000; ++i) decoder.Feed("\033[" + run.substr(0, 100) + " ");
    decoder.Feed("~");
    EXPECT_EQ(Take(decoder), Keys{}) << "intermediates are skipped too";
  }
  {
    KeyDecoder decoder;  // cut by a control byte, which comes through
    decoder.Feed("\033[" + run + "\r");
    EXPECT_EQ(Take(decoder), Keys{13});
  }
  {
    KeyDecoder decoder;  // the pause ends it: the next digit is typed
    decoder.Feed("\x9b" + run);
    decoder.InputPaused();
    decoder.Feed("5");
    EXPECT_EQ(Take(decoder), Keys{'5'});
  }
}

TEST(KeyDecoder, DialectFromTerm) {
  struct Row {
    std::string_view term;
    TerminalDialect dialect;
  };
  const Row rows[] = {
      {"linux", TerminalDialect::kLinux},
      {"rxvt", TerminalDialect::kRxvt},
      {"rxvt-unicode-256color", TerminalDialect::kRxvt},
      {"linux-16color", TerminalDialect::kLinux},
      {"st-256color", TerminalDialect::kSt},
      {"st", TerminalDialect::kSt},
      {"stterm-256color", TerminalDialect::kSt},
      {"st52", TerminalDialect::kXterm},
      {"xterm-256color", TerminalDialect::kXterm},
      {"xterm-kitty", TerminalDialect::kXterm},
      {"screen.linux", TerminalDialect::kXterm},
      {"Linux", TerminalDialect::kXterm},
      {"", TerminalDialect::kXterm},
  };
  for (const Row& row : rows) EXPECT_EQ(DialectFromTerm(row.term), row.dialect) << row.term;
}

}  // namespace
}  // namespace vortelin
