#include "platform/terminal/key_decoder.hh"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/keyboard.hh"
#include "types/cp437.hh"
#include "types/pc_keys.hh"
#include "types/utf8.hh"

namespace vortelin {
namespace {

// ---------------------------------------------------------------------------
// What a key delivers under the compatible read.

using KeyRow = PcKeyColumns;

constexpr PcKey kNo = PcKey::None();
constexpr PcKey Char(int c) { return PcKey::Char(c); }

// Modifier bits, as in the xterm and kitty parameter (value - 1).
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;

constexpr PcKey Pick(const KeyRow& row, unsigned mods) {
  return Pick(row, (mods & kShift) != 0, (mods & kCtrl) != 0, (mods & kAlt) != 0);
}

constexpr KeyRow kNoKey{kNo, kNo, kNo, kNo};
// A character with no modified forms: typed text, keypad text keys.
constexpr KeyRow Text(int c) { return {Char(c), Char(c), kNo, kNo}; }

// ---------------------------------------------------------------------------
// Key rows. Cursor and editing keys take the grey block's meaning whatever
// block sent them.

constexpr KeyRow kUp = PcKeyNamed("Up");
constexpr KeyRow kDown = PcKeyNamed("Down");
constexpr KeyRow kLeft = PcKeyNamed("Left");
constexpr KeyRow kRight = PcKeyNamed("Right");
constexpr KeyRow kHome = PcKeyNamed("Home");
constexpr KeyRow kEnd = PcKeyNamed("End");
constexpr KeyRow kPageUp = PcKeyNamed("PgUp");
constexpr KeyRow kPageDown = PcKeyNamed("PgDn");
constexpr KeyRow kInsert = PcKeyNamed("Ins");
constexpr KeyRow kDelete = PcKeyNamed("Del");
constexpr KeyRow kKeypad5 = PcKeyNamed("KP5");
constexpr KeyRow kF11 = PcKeyNamed("F11");
constexpr KeyRow kF12 = PcKeyNamed("F12");
constexpr KeyRow kPause{kNo, kNo, PcKey::Break(), kNo};  // Ctrl+Pause is Ctrl+Break

// The numeric keypad's digits, as it gives them with NumLock on (and with
// Shift and NumLock off). Ctrl goes before NumLock in the BIOS: Ctrl with
// a digit is Ctrl with the cursor key on the same key.
constexpr KeyRow KeypadDigit(int c, const KeyRow& cursor_key) {
  return {Char(c), Char(c), cursor_key.ctrl, kNo};
}
constexpr KeyRow kKeypadDigits[10] = {
    KeypadDigit('0', kInsert),
    KeypadDigit('1', kEnd),
    KeypadDigit('2', kDown),
    KeypadDigit('3', kPageDown),
    KeypadDigit('4', kLeft),
    KeypadDigit('5', kKeypad5),
    KeypadDigit('6', kRight),
    KeypadDigit('7', kHome),
    KeypadDigit('8', kUp),
    KeypadDigit('9', kPageUp),
};
constexpr const KeyRow& Keypad(int digit) { return kKeypadDigits[digit]; }

constexpr KeyRow kEnter = PcKeyNamed("Enter");
constexpr KeyRow kKeypadEnter = kEnter;
constexpr KeyRow kEscape = PcKeyNamed("Esc");
constexpr KeyRow kBackspace = PcKeyNamed("Backspace");
constexpr KeyRow kTab = PcKeyNamed("Tab");

consteval KeyRow F(int n) {
  constexpr std::string_view kNames[] = {"F1", "F2", "F3", "F4", "F5",
                                         "F6", "F7", "F8", "F9", "F10"};
  return PcKeyNamed(kNames[n - 1]);
}

// The row of a printable ASCII character on the main keyboard (US layout),
// and whether it is the shifted one.
struct MainKey {
  KeyRow row;
  unsigned mods;
};
std::optional<MainKey> FindMainKey(std::uint32_t c) {
  const PcKey key = Char(static_cast<int>(c));
  for (const PcKeyRow& row : kPcKeys) {
    if (row.keys.plain == key) return MainKey{row.keys, 0};
    if (row.keys.shift == key) return MainKey{row.keys, kShift};
  }
  return std::nullopt;
}

// A C0 control byte or DEL. Alone it is its own code, except NUL (Ctrl+2,
// `0,3`) and DEL (Backspace, 8). After an ESC, Ctrl+Alt+letter reads as
// Alt+letter; Alt with Backspace, Tab, Enter and the rest reaches only the
// enhanced read.
KeyRow ControlKey(std::uint8_t b) {
  PcKey alone = Char(b);
  if (b == 0x00) alone = PcKey::Scan(3);
  if (b == 0x7F) alone = Char(8);
  PcKey with_alt = kNo;
  if (b >= 0x01 && b <= 0x1A && b != 0x08 && b != 0x09 && b != 0x0D) {
    with_alt = FindMainKey('a' + b - 1)->row.alt;
  }
  return {alone, alone, alone, with_alt};
}

// ---------------------------------------------------------------------------
// Sequence tables.

// CSI or SS3, then (optionally 1;m) and a final letter.
enum class Via : std::uint8_t { kCsiOrSs3, kCsi, kSs3 };
struct FinalKey {
  char final;
  KeyRow row;
  unsigned implied = 0;  // modifiers the form itself stands for
  Via via = Via::kCsiOrSs3;
};

// Cursor keys come after CSI with DECCKM reset (their normal form, and
// every terminal's form with modifiers, CSI 1;m A) and after SS3 with it
// set (application cursor keys, as xterm, st, urxvt, libvterm and tmux send
// them while vortelin runs). vortelin sets DECCKM for the run, so
// unmodified keys come after CSI only when typed before the first frame,
// and from terminals that ignore DECCKM (kitty with its flags pushed) or
// are left out of keypad-transmit mode (rxvt, Linux console).
constexpr FinalKey kFinalKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'E', kKeypad5},
    {'G', kKeypad5, 0, Via::kCsi},
    // F1 to F4: after CSI with modifiers (xterm, libvterm), and without
    // (kitty, CSI P); after SS3 from xterm, st, libvterm, tmux and kitty
    // without its flags.
    {'P', F(1)},
    {'Q', F(2)},
    {'R', F(3)},
    {'S', F(4)},
    {'Z', kTab, kShift, Via::kCsi},  // Shift+Tab
    // rxvt: Shift+arrow after CSI, Ctrl+arrow after SS3.
    {'a', kUp, kShift, Via::kCsi},
    {'b', kDown, kShift, Via::kCsi},
    {'c', kRight, kShift, Via::kCsi},
    {'d', kLeft, kShift, Via::kCsi},
    {'a', kUp, kCtrl, Via::kSs3},
    {'b', kDown, kCtrl, Via::kSs3},
    {'c', kRight, kCtrl, Via::kSs3},
    {'d', kLeft, kCtrl, Via::kSs3},
    // The application keypad (DECKPAM), which vortelin sets for the run:
    // xterm sends Enter, * + - / , and = this way (its digits stay digits
    // while NumLock is on), libvterm and tmux the digits too. urxvt
    // in this mode would send SS3 p to y for the keypad's cursor keys, and
    // the Linux console for both NumLock states; neither is put in it.
    {'M', kKeypadEnter, 0, Via::kSs3},
    {'X', Text('='), 0, Via::kSs3},
    {'j', Text('*'), 0, Via::kSs3},
    {'k', Text('+'), 0, Via::kSs3},
    {'l', Text(','), 0, Via::kSs3},
    {'m', Text('-'), 0, Via::kSs3},
    {'n', Text('.'), 0, Via::kSs3},
    {'o', Text('/'), 0, Via::kSs3},
    {'p', Keypad(0), 0, Via::kSs3},
    {'q', Keypad(1), 0, Via::kSs3},
    {'r', Keypad(2), 0, Via::kSs3},
    {'s', Keypad(3), 0, Via::kSs3},
    {'t', Keypad(4), 0, Via::kSs3},
    {'u', Keypad(5), 0, Via::kSs3},
    {'v', Keypad(6), 0, Via::kSs3},
    {'w', Keypad(7), 0, Via::kSs3},
    {'x', Keypad(8), 0, Via::kSs3},
    {'y', Keypad(9), 0, Via::kSs3},
};

// st with its keypad in numeric mode, that is for keys typed before the
// first frame puts it in application mode. Number 0: no parameter.
struct StKey {
  std::uint32_t number;
  char final;
  KeyRow row;
  unsigned implied;
};

constexpr StKey kStNumericKeys[] = {
    {0, 'P', kDelete, 0},       // Delete
    {2, 'K', kDelete, kShift},  // Shift+Delete
    {4, 'h', kInsert, 0},       // Insert
    {4, 'l', kInsert, kShift},  // Shift+Insert
    {0, 'L', kInsert, kCtrl},   // Ctrl+Insert
    {2, 'J', kHome, kShift},    // Shift+Home
    {0, 'K', kEnd, kShift},     // Shift+End
    {0, 'J', kEnd, kCtrl},      // Ctrl+End
    // Ctrl+Delete, CSI M, reads as a mouse report and gives nothing either way.
};

// Linux console: ESC [ [ A to E.
constexpr FinalKey kLinuxFunctionKeys[] = {
    {'A', F(1)},
    {'B', F(2)},
    {'C', F(3)},
    {'D', F(4)},
    {'E', F(5)},
};

// CSI n ~ (VT220, xterm, Linux console, rxvt). Numbers 23 and up mean F11
// and beyond for xterm and its kin, shifted F1 to F10 for rxvt and the
// Linux console.
enum class Dialects : std::uint8_t { kAll, kXtermOnly, kRxvtOnly };
struct TildeKey {
  std::uint32_t number;
  KeyRow row;
  unsigned implied;
  Dialects dialects;
};

constexpr TildeKey kTildeKeys[] = {
    {1, kHome, 0, Dialects::kAll},              // Home
    {2, kInsert, 0, Dialects::kAll},            // Insert
    {3, kDelete, 0, Dialects::kAll},            // Delete
    {4, kEnd, 0, Dialects::kAll},               // End
    {5, kPageUp, 0, Dialects::kAll},            // PgUp
    {6, kPageDown, 0, Dialects::kAll},          // PgDn
    {7, kHome, 0, Dialects::kAll},              // Home, rxvt
    {8, kEnd, 0, Dialects::kAll},               // End, rxvt
    {11, F(1), 0, Dialects::kAll},              // F1
    {12, F(2), 0, Dialects::kAll},              // F2
    {13, F(3), 0, Dialects::kAll},              // F3
    {14, F(4), 0, Dialects::kAll},              // F4
    {15, F(5), 0, Dialects::kAll},              // F5
    {17, F(6), 0, Dialects::kAll},              // F6
    {18, F(7), 0, Dialects::kAll},              // F7
    {19, F(8), 0, Dialects::kAll},              // F8
    {20, F(9), 0, Dialects::kAll},              // F9
    {21, F(10), 0, Dialects::kAll},             // F10
    {23, kF11, 0, Dialects::kXtermOnly},        // F11
    {24, kF12, 0, Dialects::kXtermOnly},        // F12
    {23, F(1), kShift, Dialects::kRxvtOnly},    // Shift+F1
    {24, F(2), kShift, Dialects::kRxvtOnly},    // Shift+F2
    {25, F(3), kShift, Dialects::kRxvtOnly},    // Shift+F3
    {26, F(4), kShift, Dialects::kRxvtOnly},    // Shift+F4
    {28, F(5), kShift, Dialects::kRxvtOnly},    // Shift+F5
    {29, F(6), kShift, Dialects::kRxvtOnly},    // Shift+F6
    {31, F(7), kShift, Dialects::kRxvtOnly},    // Shift+F7
    {32, F(8), kShift, Dialects::kRxvtOnly},    // Shift+F8
    {33, F(9), kShift, Dialects::kRxvtOnly},    // Shift+F9
    {34, F(10), kShift, Dialects::kRxvtOnly},   // Shift+F10
};

// kitty's CSI code u for keys that are not plain characters. Other codes of
// its private-use range (F13 and up, media and modifier keys, lock keys)
// have no compatible-read meaning.
struct CodeKey {
  std::uint32_t code;
  KeyRow row;
};

constexpr CodeKey kKittyKeys[] = {
    {9, kTab},
    {13, kEnter},
    {27, kEscape},
    {127, kBackspace},
    {57362, kPause},  // PAUSE
    {57399, Keypad(0)},
    {57400, Keypad(1)},
    {57401, Keypad(2)},
    {57402, Keypad(3)},
    {57403, Keypad(4)},
    {57404, Keypad(5)},
    {57405, Keypad(6)},
    {57406, Keypad(7)},
    {57407, Keypad(8)},
    {57408, Keypad(9)},
    {57409, Text('.')},                   // KP_DECIMAL
    {57410, Text('/')},                   // KP_DIVIDE
    {57411, Text('*')},                   // KP_MULTIPLY
    {57412, Text('-')},                   // KP_SUBTRACT
    {57413, Text('+')},                   // KP_ADD
    {57414, kKeypadEnter},                // KP_ENTER
    {57415, Text('=')},                   // KP_EQUAL
    {57416, Text(',')},                   // KP_SEPARATOR
    {57417, kLeft},
    {57418, kRight},
    {57419, kUp},
    {57420, kDown},
    {57421, kPageUp},
    {57422, kPageDown},
    {57423, kHome},
    {57424, kEnd},
    {57425, kInsert},
    {57426, kDelete},
    {57427, kKeypad5},  // KP_BEGIN
};

// ---------------------------------------------------------------------------
// Parameters: fields separated by ';', sub-fields by ':'. An empty value is 0.

constexpr std::uint32_t kHugeNumber = 10'000'000;  // larger than any key code

struct Params {
  static constexpr std::size_t kFields = 3;
  static constexpr std::size_t kSubfields = 3;
  std::array<std::array<std::uint32_t, kSubfields>, kFields> value{};
  std::size_t fields = 0;  // 0 when the parameter string is empty
  bool valid = true;       // false for a private marker (< = > ?)

  std::uint32_t Get(std::size_t field, std::size_t sub = 0) const {
    return field < kFields && sub < kSubfields ? value[field][sub] : 0;
  }
};

Params ParseParams(std::string_view text) {
  Params p;
  if (text.empty()) return p;
  p.fields = 1;
  std::size_t field = 0;
  std::size_t sub = 0;
  for (const char ch : text) {
    if (ch >= '0' && ch <= '9') {
      if (field < Params::kFields && sub < Params::kSubfields) {
        std::uint32_t& v = p.value[field][sub];
        v = std::min(v * 10 + static_cast<std::uint32_t>(ch - '0'), kHugeNumber);
      }
    } else if (ch == ';') {
      ++field;
      sub = 0;
      ++p.fields;
    } else if (ch == ':') {
      ++sub;
    } else {
      p.valid = false;
    }
  }
  return p;
}

// xterm's and kitty's modifier value is 1 + the bits; Meta, Super, Hyper
// and the lock bits have no PC meaning.
unsigned ModifierBits(std::uint32_t value) {
  return value <= 1 ? 0 : (value - 1) & (kShift | kAlt | kCtrl);
}

// kitty's event type sub-field: 1 press, 2 repeat, 3 release.
bool IsRelease(const Params& p) { return p.Get(1, 1) == 3; }

struct KeyEvent {
  KeyRow row;
  unsigned mods;
};
constexpr KeyEvent kNoEvent{kNoKey, 0};

// A key by its Unicode code point with modifier value `mod_value`: kitty's
// CSI code;m u and xterm's modifyOtherKeys CSI 27;m;code ~.
KeyEvent DecodeCodePoint(std::uint32_t code, std::uint32_t mod_value) {
  const unsigned mods = ModifierBits(mod_value);
  for (const CodeKey& key : kKittyKeys) {
    if (key.code == code) return {key.row, mods};
  }
  if (code >= 0x20 && code < 0x7F) {
    const auto found = FindMainKey(code);
    if (found) return {found->row, mods | found->mods};
  }
  if (code >= 0x80 && code <= 0x10FFFF && mods == 0) {
    const auto byte = cp437::FromUnicode(static_cast<char32_t>(code));
    if (byte && *byte >= 0x80) return {Text(*byte), 0};
  }
  return kNoEvent;
}

KeyEvent DecodeTilde(const Params& p, char final, TerminalDialect dialect) {
  if (p.fields == 0) return kNoEvent;
  unsigned mods = 0;
  if (final == '~') {
    if (p.Get(0) == 27 && p.fields == 3) return DecodeCodePoint(p.Get(2), p.Get(1));
    if (p.fields > 2 || IsRelease(p)) return kNoEvent;
    mods = ModifierBits(p.Get(1));
  } else {
    // rxvt's suffixes carry the modifiers instead of a parameter.
    if (p.fields != 1) return kNoEvent;
    if (final == '$') mods = kShift;
    if (final == '^') mods = kCtrl;
    if (final == '@') mods = kCtrl | kShift;
  }
  const bool shifted_high_keys =
      dialect == TerminalDialect::kRxvt || dialect == TerminalDialect::kLinux;
  const Dialects excluded = shifted_high_keys ? Dialects::kXtermOnly : Dialects::kRxvtOnly;
  for (const TildeKey& key : kTildeKeys) {
    if (key.number != p.Get(0) || key.dialects == excluded) continue;
    // rxvt's CSI 23$ and 23@ and up are F11 to F20 with Shift, not F1 to F10.
    if (key.implied == kShift && (final == '$' || final == '@')) return kNoEvent;
    return {key.row, mods | key.implied};
  }
  return kNoEvent;
}

enum class Introducer : std::uint8_t { kCsi, kSs3 };

std::optional<KeyEvent> DecodeStNumeric(const Params& p, char final) {
  if (p.fields > 1) return std::nullopt;
  for (const StKey& key : kStNumericKeys) {
    if (key.final == final && key.number == p.Get(0)) return KeyEvent{key.row, key.implied};
  }
  return std::nullopt;
}

KeyEvent DecodeFinal(Introducer kind, const Params& p, char final, TerminalDialect dialect) {
  if (kind == Introducer::kCsi) {
    if (dialect == TerminalDialect::kSt) {
      if (const auto key = DecodeStNumeric(p, final)) return *key;
    }
    // The Linux console sends Pause as a bare CSI P.
    if (dialect == TerminalDialect::kLinux && final == 'P' && p.fields == 0) return kNoEvent;
  }
  unsigned mods = 0;
  if (p.fields == 1) {
    // Some terminals put the modifier alone after SS3 (SS3 2 P).
    if (kind == Introducer::kSs3) {
      mods = ModifierBits(p.Get(0));
    } else if (p.Get(0) != 1) {
      return kNoEvent;
    }
  } else if (p.fields == 2) {
    if (p.Get(0) > 1 || IsRelease(p)) return kNoEvent;
    mods = ModifierBits(p.Get(1));
  } else if (p.fields > 2) {
    return kNoEvent;
  }
  const Via only = kind == Introducer::kCsi ? Via::kCsi : Via::kSs3;
  for (const FinalKey& key : kFinalKeys) {
    if (key.final != final || (key.via != Via::kCsiOrSs3 && key.via != only)) continue;
    return {key.row, mods | key.implied};
  }
  return kNoEvent;
}

KeyEvent DecodeSequence(Introducer kind, std::string_view params, char final,
                        TerminalDialect dialect) {
  const Params p = ParseParams(params);
  if (!p.valid) return kNoEvent;
  if (kind == Introducer::kCsi) {
    if (final == '~' || final == '$' || final == '^' || final == '@') {
      return DecodeTilde(p, final, dialect);
    }
    if (final == 'u') {
      if (p.fields == 0 || p.fields > 3 || IsRelease(p)) return kNoEvent;
      return DecodeCodePoint(p.Get(0), p.Get(1));
    }
  }
  return DecodeFinal(kind, p, final, dialect);
}

// ---------------------------------------------------------------------------
// The parser: one key from the front of the held bytes.

constexpr std::uint8_t kEsc = 0x1B;

std::uint8_t Byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

struct Item {
  bool complete = false;  // false: the bytes may still begin a longer key
  std::size_t length = 0;
  KeyEvent event = kNoEvent;
  bool opens_string = false;  // the `length` bytes introduce a control string
};

constexpr Item kIncomplete{};
Item Done(std::size_t length, KeyEvent event) { return {true, length, event}; }
Item Nothing(std::size_t length) { return Done(length, kNoEvent); }

Item WithAlt(Item item) {
  if (item.complete) {
    ++item.length;
    item.event.mods |= kAlt;
  }
  return item;
}

// CSI is ESC [ or the C1 byte 9B; SS3 is ESC O or 8F. A C1 byte alone is a
// UTF-8 continuation byte, which cannot start a character, so a 9B or 8F
// where a character would start is a control and nothing else: one that
// follows a lead byte belongs to that character. C1 controls sent as UTF-8
// (C2 9B, C2 8F) count as well.
struct Intro {
  Introducer kind;
  std::size_t length;
  bool escape_form;
};

std::optional<Intro> MatchIntroducer(std::string_view s) {
  const std::uint8_t b0 = Byte(s, 0);
  const int b1 = s.size() > 1 ? Byte(s, 1) : -1;
  if (b0 == kEsc && b1 == '[') return Intro{Introducer::kCsi, 2, true};
  if (b0 == kEsc && b1 == 'O') return Intro{Introducer::kSs3, 2, true};
  if (b0 == 0x9B) return Intro{Introducer::kCsi, 1, false};
  if (b0 == 0x8F) return Intro{Introducer::kSs3, 1, false};
  if (b0 == 0xC2 && b1 == 0x9B) return Intro{Introducer::kCsi, 2, false};
  if (b0 == 0xC2 && b1 == 0x8F) return Intro{Introducer::kSs3, 2, false};
  return std::nullopt;
}

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Item ParseSequence(std::string_view s, Intro intro, TerminalDialect dialect, bool paused) {
  const std::size_t start = intro.length;
  // An introducer with no sequence after it: ESC [ is Alt+[ and ESC O is
  // Alt+Shift+O; a C1 introducer alone is nothing.
  const auto bare = [&]() {
    if (!intro.escape_form) return Nothing(start);
    const auto found = FindMainKey(Byte(s, 1));
    return Done(start, {found->row, found->mods | kAlt});
  };

  if (intro.kind == Introducer::kCsi && s.size() > start && s[start] == '[') {
    // Linux console F1 to F5: CSI [ and one letter.
    if (s.size() == start + 1) return paused ? Nothing(start + 1) : kIncomplete;
    const std::uint8_t c = Byte(s, start + 1);
    if (c < 0x40 || c > 0x7E) return Nothing(start + 1);
    for (const FinalKey& key : kLinuxFunctionKeys) {
      if (key.final == c) return Done(start + 2, {key.row, 0});
    }
    return Nothing(start + 2);
  }

  // An X10 mouse report, left on by an earlier program: CSI M and three raw
  // bytes (button, column and row, each + 32), whatever they are.
  constexpr std::size_t kMouseReportBytes = 3;
  if (intro.kind == Introducer::kCsi && s.size() > start && s[start] == 'M') {
    const std::size_t end = start + 1 + kMouseReportBytes;
    if (s.size() >= end) return Nothing(end);
    return paused ? Nothing(s.size()) : kIncomplete;
  }

  // Parameter bytes 30-3F, then intermediate bytes 20-2F, then one final
  // byte 40-7E. Any other byte cuts the sequence short and starts a key.
  std::size_t params_end = start;
  bool intermediates = false;
  for (std::size_t i = start; i < s.size(); ++i) {
    const std::uint8_t c = Byte(s, i);
    if (c >= 0x30 && c <= 0x3F) {
      if (!intermediates) params_end = i + 1;
      continue;
    }
    if (c >= 0x20 && c <= 0x2F) {
      // rxvt ends Shift+key with '$' (CSI 2$): a final here, though the
      // byte is an intermediate by the rules.
      if (c == '$' && intro.kind == Introducer::kCsi && !intermediates && i > start &&
          AllDigits(s.substr(start, i - start))) {
        return Done(i + 1, DecodeSequence(intro.kind, s.substr(start, i - start), '$', dialect));
      }
      intermediates = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) {
      if (intermediates) return Nothing(i + 1);
      return Done(i + 1, DecodeSequence(intro.kind, s.substr(start, params_end - start),
                                        static_cast<char>(c), dialect));
    }
    return i == start ? bare() : Nothing(i);
  }
  if (!paused) return kIncomplete;
  return s.size() == start ? bare() : Nothing(s.size());
}

// ---------------------------------------------------------------------------
// Control strings: DCS, OSC, APC, PM and SOS. Terminals send them as answers
// to queries (their version, a colour, a setting), perhaps to a program that
// ended before the answer came; never for a key.

constexpr std::uint8_t kBel = 0x07;

// The C1 bytes of DCS, SOS, OSC, PM and APC.
bool IsStringC1(std::uint8_t b) { return b == 0x90 || b == 0x98 || (b >= 0x9D && b <= 0x9F); }

// ESC P, ESC X, ESC ], ESC ^, ESC _, or the C1 byte, raw or as UTF-8 (as
// for CSI); 0 for none.
std::size_t StringIntroducerLength(std::string_view s) {
  const std::uint8_t b0 = Byte(s, 0);
  if (s.size() < 2) return IsStringC1(b0) ? 1 : 0;
  const std::uint8_t b1 = Byte(s, 1);
  if (b0 == kEsc) return b1 == 'P' || b1 == 'X' || b1 == ']' || b1 == '^' || b1 == '_' ? 2 : 0;
  if (b0 == 0xC2) return IsStringC1(b1) ? 2 : 0;
  return IsStringC1(b0) ? 1 : 0;
}

// The C0 controls that no answer carries end a string short and are keys,
// as in a CSI sequence, so Ctrl+C still interrupts. BEL ends any string:
// OSC's own end, which some terminals use for the others too.
bool CutsString(std::uint8_t b) { return b < 0x20 && b != kBel && b != kEsc; }

// The string begins with the byte after the introducer. Like ESC [, the
// introducer alone at the pause, or before a byte that cuts a string, is
// Alt with its key (Alt+Shift+P for ESC P); a C1 introducer is nothing.
// Alt+Shift+P and the next key within the pause read as a string, as
// Alt+[ and a letter read as CSI.
Item ParseStringIntroducer(std::string_view s, std::size_t length, bool paused) {
  const auto bare = [&]() {
    if (Byte(s, 0) != kEsc) return Nothing(length);
    const auto found = FindMainKey(Byte(s, 1));
    return Done(length, {found->row, found->mods | kAlt});
  };
  if (s.size() == length) return paused ? bare() : kIncomplete;
  const std::uint8_t next = Byte(s, length);
  if (next == kEsc) {
    // ESC \ ends an empty string; ESC and another key come after Alt+P.
    if (s.size() == length + 1) return paused ? bare() : kIncomplete;
    if (s[length + 1] != '\\') return bare();
  } else if (CutsString(next)) {
    return bare();
  }
  Item item = Nothing(length);
  item.opens_string = true;
  return item;
}

// One UTF-8 character: its code page 437 code from 128 up, if there is one.
// The lower codes are C0 controls and ASCII, which text must not turn into
// (a typed note symbol is not Enter). A malformed sequence is dropped up to
// the first byte that cannot continue it; that byte starts the next key.
Item ParseUtf8(std::string_view s, bool paused) {
  const utf8::Decoded decoded = utf8::Decode(s);
  if (decoded.status == utf8::Decoded::kIncomplete) {
    return paused ? Nothing(decoded.length) : kIncomplete;
  }
  if (decoded.status == utf8::Decoded::kMalformed) {
    // A string's C1 byte right after a lead byte (E0 9D, F4 90) belongs to
    // that broken character and introduces nothing.
    std::size_t length = decoded.length;
    if (Byte(s, 0) >= 0xC2 && s.size() > length && IsStringC1(Byte(s, length))) ++length;
    return Nothing(length);
  }
  const auto byte = cp437::FromUnicode(decoded.code_point);
  if (!byte || *byte < 0x80) return Nothing(decoded.length);
  return Done(decoded.length, {Text(*byte), 0});
}

Item ParseKey(std::string_view s, TerminalDialect dialect, bool paused);

// ESC, not followed by [ or O: Esc alone, or Alt with the key after it.
Item ParseEscape(std::string_view s, TerminalDialect dialect, bool paused) {
  if (s.size() == 1) return paused ? Done(1, {kEscape, 0}) : kIncomplete;
  const std::string_view rest = s.substr(1);
  if (Byte(s, 1) == kEsc) {
    // rxvt sends Alt with a cursor or function key as an extra ESC in front.
    if (const auto intro = MatchIntroducer(rest)) {
      return WithAlt(ParseSequence(rest, *intro, dialect, paused));
    }
    if (rest.size() == 1 && !paused) return kIncomplete;
    return Nothing(2);  // Alt+Esc
  }
  return WithAlt(ParseKey(rest, dialect, paused));
}

// `s` is not empty. With `paused`, no more bytes will join it, and the
// result is always complete.
Item ParseKey(std::string_view s, TerminalDialect dialect, bool paused) {
  if (const auto intro = MatchIntroducer(s)) return ParseSequence(s, *intro, dialect, paused);
  if (const std::size_t length = StringIntroducerLength(s)) {
    return ParseStringIntroducer(s, length, paused);
  }
  const std::uint8_t b = Byte(s, 0);
  if (b == kEsc) return ParseEscape(s, dialect, paused);
  if (b < 0x20 || b == 0x7F) return Done(1, {ControlKey(b), 0});
  if (b < 0x7F) {
    const auto found = FindMainKey(b);
    return Done(1, {found->row, found->mods});
  }
  return ParseUtf8(s, paused);
}

// The longest key held while waiting for its end; a longer sequence is
// dropped, the rest of it as it comes.
constexpr std::size_t kMaxHeld = 64;

}  // namespace

TerminalDialect DialectFromTerm(std::string_view term) {
  if (term.starts_with("linux")) return TerminalDialect::kLinux;
  if (term.starts_with("rxvt")) return TerminalDialect::kRxvt;
  // st-256color and the rest; Debian also names the entries stterm.
  if (term == "st" || term.starts_with("st-") || term.starts_with("stterm")) {
    return TerminalDialect::kSt;
  }
  return TerminalDialect::kXterm;
}

KeyDecoder::KeyDecoder(TerminalDialect dialect) : dialect_(dialect) {}

void KeyDecoder::Feed(std::string_view bytes) {
  // Byte by byte, so that any split of the input decodes alike.
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (skipping_sequence_) {
      if (b >= 0x20 && b <= 0x3F) continue;
      skipping_sequence_ = false;
      if (b >= 0x40 && b <= 0x7E) continue;  // its final byte
    }
    if (string_.open) {
      const StringStep step = TakeStringByte(b);
      if (step == StringStep::kTaken) continue;
      if (step == StringStep::kCutAfterEscape) pending_.push_back(static_cast<char>(kEsc));
    }
    pending_.push_back(ch);
    Decode(false);
    if (pending_.size() >= kMaxHeld) {
      pending_.clear();
      skipping_sequence_ = true;
    }
  }
}

// A string still open at the pause is dropped as far as it came, as a CSI
// sequence is, an ESC at its end (half an ST) with it: the bytes after the
// pause are keys. A string whose end was lost cannot hold back the keys
// typed after it, and one that never ends gives way after kMaxStringBytes.
void KeyDecoder::InputPaused() {
  skipping_sequence_ = false;
  Decode(true);
  string_ = {};
}

bool KeyDecoder::AwaitingMore() const {
  return !pending_.empty() || skipping_sequence_ || string_.open;
}

std::uint8_t KeyDecoder::TakeKey() {
  if (keys_.empty()) return 0;
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::TakeInterrupt() { return std::exchange(interrupt_, false); }

KeyDecoder::StringStep KeyDecoder::TakeStringByte(std::uint8_t b) {
  ControlString& s = string_;
  if (s.escape) {
    s = {};
    return b == '\\' ? StringStep::kTaken : StringStep::kCutAfterEscape;
  }
  if (b == kEsc) {
    s.escape = true;
    return StringStep::kTaken;
  }
  if (b == kBel) {
    s = {};
    return StringStep::kTaken;
  }
  if (CutsString(b)) {
    s = {};
    return StringStep::kCut;
  }
  // The 8-bit ST: 9C where a character would start, or C2 9C. A 9C that
  // continues another character (the Ü of a title, C3 9C) is text.
  if (s.continuations > 0 && b >= 0x80 && b <= 0xBF) {
    --s.continuations;
    if (s.after_c2 && b == 0x9C) {
      s = {};
      return StringStep::kTaken;
    }
  } else {
    if (b == 0x9C) {
      s = {};
      return StringStep::kTaken;
    }
    s.continuations = 0;
    if (b >= 0xC2 && b <= 0xDF) s.continuations = 1;
    if (b >= 0xE0 && b <= 0xEF) s.continuations = 2;
    if (b >= 0xF0 && b <= 0xF4) s.continuations = 3;
    s.after_c2 = b == 0xC2;
  }
  if (++s.length == kMaxStringBytes) s = {};
  return StringStep::kTaken;
}

void KeyDecoder::Decode(bool input_paused) {
  while (!pending_.empty()) {
    if (string_.open) {
      // The bytes held after a string's introducer are the string's.
      const StringStep step = TakeStringByte(Byte(pending_, 0));
      if (step == StringStep::kTaken) pending_.erase(0, 1);
      if (step == StringStep::kCutAfterEscape) pending_.insert(0, 1, static_cast<char>(kEsc));
      continue;
    }
    const Item item = ParseKey(pending_, dialect_, input_paused);
    if (!item.complete) return;
    if (item.opens_string) {
      string_ = {};
      string_.open = true;
      pending_.erase(0, item.length);
      continue;
    }
    const PcKey key = Pick(item.event.row, item.event.mods);
    // Ctrl+C is a key to the BIOS; here it is the interrupt request, as
    // DOS makes it one, and the stand-in key takes its place.
    if (key.kind == PcKey::kBreak || key == Char(3)) {
      interrupt_ = true;
      keys_.push_back(kStandInKey);
    } else {
      const PcKeyChars chars = CharsOf(key);
      keys_.insert(keys_.end(), chars.begin(), chars.end());
    }
    pending_.erase(0, std::max<std::size_t>(item.length, 1));
  }
}

}  // namespace vortelin
