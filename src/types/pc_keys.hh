#pragma once
// What each PC key delivers under the BIOS compatible read (INT 16h,
// AH=00h), alone and with Shift, Ctrl and Alt. Every platform's keyboard
// turns its own events into these keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vortelin {

// One keystroke as the compatible read reports it.
struct PcKey {
  enum Kind : std::uint8_t {
    kNothing,  // the read drops the key (enhanced read only, or ignored)
    kChar,     // one character code
    kScan,     // 0, then the scan code
    kBreak,    // Ctrl+Break: a break request rather than a key
  };
  Kind kind = kNothing;
  std::uint8_t code = 0;

  static constexpr PcKey None() { return {}; }
  static constexpr PcKey Char(int code) { return {kChar, static_cast<std::uint8_t>(code)}; }
  static constexpr PcKey Scan(int code) { return {kScan, static_cast<std::uint8_t>(code)}; }
  static constexpr PcKey Break() { return {kBreak, 0}; }
  constexpr bool operator==(const PcKey&) const = default;
};

// The characters a key puts in the key stream: none, one, or 0 and the
// scan code. A break puts none of its own.
struct PcKeyChars {
  std::uint8_t length = 0;
  std::uint8_t chars[2] = {};
  constexpr const std::uint8_t* begin() const { return chars; }
  constexpr const std::uint8_t* end() const { return chars + length; }
};

constexpr PcKeyChars CharsOf(PcKey key) {
  if (key.kind == PcKey::kChar) return {1, {key.code, 0}};
  if (key.kind == PcKey::kScan) return {2, {0, key.code}};
  return {};
}

// A key alone and with each modifier: the BIOS table's four columns.
struct PcKeyColumns {
  PcKey plain, shift, ctrl, alt;
};

// The BIOS order when several are held: Alt wins over Ctrl, Ctrl over Shift.
constexpr PcKey Pick(const PcKeyColumns& key, bool shift, bool ctrl, bool alt) {
  if (alt) return key.alt;
  if (ctrl) return key.ctrl;
  if (shift) return key.shift;
  return key.plain;
}

struct PcKeyRow {
  std::string_view name;
  std::uint8_t scan_code;
  PcKeyColumns keys;
  // Sent with the E0 prefix and meaning another key than its twin without
  // it; the other grey keys read like their keypad twins.
  bool e0 = false;
};

namespace pc_key_table {
constexpr PcKey kNo = PcKey::None();
constexpr PcKey C(int code) { return PcKey::Char(code); }
constexpr PcKey S(int code) { return PcKey::Scan(code); }

// The main block comes first, so that a character finds
// its main-keyboard key before a keypad key that types it too. Cursor and
// editing keys take the grey block's meaning: Shift leaves them the same.
inline constexpr PcKeyRow kRows[] = {
    {"Esc", 0x01, {C(27), C(27), C(27), kNo}},
    {"1", 0x02, {C('1'), C('!'), kNo, S(120)}},
    {"2", 0x03, {C('2'), C('@'), S(3), S(121)}},  // the one Ctrl+digit with AL = 0
    {"3", 0x04, {C('3'), C('#'), kNo, S(122)}},
    {"4", 0x05, {C('4'), C('$'), kNo, S(123)}},
    {"5", 0x06, {C('5'), C('%'), kNo, S(124)}},
    {"6", 0x07, {C('6'), C('^'), C(30), S(125)}},
    {"7", 0x08, {C('7'), C('&'), kNo, S(126)}},
    {"8", 0x09, {C('8'), C('*'), kNo, S(127)}},
    {"9", 0x0A, {C('9'), C('('), kNo, S(128)}},
    {"0", 0x0B, {C('0'), C(')'), kNo, S(129)}},
    {"-", 0x0C, {C('-'), C('_'), C(31), S(130)}},
    {"=", 0x0D, {C('='), C('+'), kNo, S(131)}},
    {"Backspace", 0x0E, {C(8), C(8), C(127), kNo}},
    {"Tab", 0x0F, {C(9), S(15), kNo, kNo}},
    {"Q", 0x10, {C('q'), C('Q'), C(17), S(16)}},
    {"W", 0x11, {C('w'), C('W'), C(23), S(17)}},
    {"E", 0x12, {C('e'), C('E'), C(5), S(18)}},
    {"R", 0x13, {C('r'), C('R'), C(18), S(19)}},
    {"T", 0x14, {C('t'), C('T'), C(20), S(20)}},
    {"Y", 0x15, {C('y'), C('Y'), C(25), S(21)}},
    {"U", 0x16, {C('u'), C('U'), C(21), S(22)}},
    {"I", 0x17, {C('i'), C('I'), C(9), S(23)}},
    {"O", 0x18, {C('o'), C('O'), C(15), S(24)}},
    {"P", 0x19, {C('p'), C('P'), C(16), S(25)}},
    {"[", 0x1A, {C('['), C('{'), C(27), kNo}},
    {"]", 0x1B, {C(']'), C('}'), C(29), kNo}},
    {"Enter", 0x1C, {C(13), C(13), C(10), kNo}},  // keypad Enter too
    {"A", 0x1E, {C('a'), C('A'), C(1), S(30)}},
    {"S", 0x1F, {C('s'), C('S'), C(19), S(31)}},
    {"D", 0x20, {C('d'), C('D'), C(4), S(32)}},
    {"F", 0x21, {C('f'), C('F'), C(6), S(33)}},
    {"G", 0x22, {C('g'), C('G'), C(7), S(34)}},
    {"H", 0x23, {C('h'), C('H'), C(8), S(35)}},
    {"J", 0x24, {C('j'), C('J'), C(10), S(36)}},
    {"K", 0x25, {C('k'), C('K'), C(11), S(37)}},
    {"L", 0x26, {C('l'), C('L'), C(12), S(38)}},
    {";", 0x27, {C(';'), C(':'), kNo, kNo}},
    {"'", 0x28, {C('\''), C('"'), kNo, kNo}},
    {"`", 0x29, {C('`'), C('~'), kNo, kNo}},
    {"\\", 0x2B, {C('\\'), C('|'), C(28), kNo}},
    {"Z", 0x2C, {C('z'), C('Z'), C(26), S(44)}},
    {"X", 0x2D, {C('x'), C('X'), C(24), S(45)}},
    {"C", 0x2E, {C('c'), C('C'), C(3), S(46)}},  // DOS, not the BIOS, makes Ctrl+C a break
    {"V", 0x2F, {C('v'), C('V'), C(22), S(47)}},
    {"B", 0x30, {C('b'), C('B'), C(2), S(48)}},
    {"N", 0x31, {C('n'), C('N'), C(14), S(49)}},
    {"M", 0x32, {C('m'), C('M'), C(13), S(50)}},
    {",", 0x33, {C(','), C('<'), kNo, kNo}},
    {".", 0x34, {C('.'), C('>'), kNo, kNo}},
    {"/", 0x35, {C('/'), C('?'), kNo, kNo}},
    {"Space", 0x39, {C(' '), C(' '), C(' '), C(' ')}},
    {"KP/", 0x35, {C('/'), C('/'), kNo, kNo}, true},
    {"KP*", 0x37, {C('*'), C('*'), kNo, kNo}},
    {"PrtSc", 0x37, {kNo, kNo, S(114), kNo}, true},  // alone it prints the screen
    {"F1", 0x3B, {S(59), S(84), S(94), S(104)}},
    {"F2", 0x3C, {S(60), S(85), S(95), S(105)}},
    {"F3", 0x3D, {S(61), S(86), S(96), S(106)}},
    {"F4", 0x3E, {S(62), S(87), S(97), S(107)}},
    {"F5", 0x3F, {S(63), S(88), S(98), S(108)}},
    {"F6", 0x40, {S(64), S(89), S(99), S(109)}},
    {"F7", 0x41, {S(65), S(90), S(100), S(110)}},
    {"F8", 0x42, {S(66), S(91), S(101), S(111)}},
    {"F9", 0x43, {S(67), S(92), S(102), S(112)}},
    {"F10", 0x44, {S(68), S(93), S(103), S(113)}},
    {"Home", 0x47, {S(71), S(71), S(119), kNo}},
    {"Up", 0x48, {S(72), S(72), kNo, kNo}},  // Ctrl: enhanced read only, like Down, Ins, Del
    {"PgUp", 0x49, {S(73), S(73), S(132), kNo}},
    {"KP-", 0x4A, {C('-'), C('-'), kNo, kNo}},
    {"Left", 0x4B, {S(75), S(75), S(115), kNo}},
    {"KP5", 0x4C, {kNo, kNo, kNo, kNo}},  // without NumLock: enhanced read only
    {"Right", 0x4D, {S(77), S(77), S(116), kNo}},
    {"KP+", 0x4E, {C('+'), C('+'), kNo, kNo}},
    {"End", 0x4F, {S(79), S(79), S(117), kNo}},
    {"Down", 0x50, {S(80), S(80), kNo, kNo}},
    {"PgDn", 0x51, {S(81), S(81), S(118), kNo}},
    {"Ins", 0x52, {S(82), S(82), kNo, kNo}},
    {"Del", 0x53, {S(83), S(83), kNo, kNo}},
    {"F11", 0x57, {kNo, kNo, kNo, kNo}},  // F11 and F12: enhanced read only
    {"F12", 0x58, {kNo, kNo, kNo, kNo}},
};
}  // namespace pc_key_table

inline constexpr auto& kPcKeys = pc_key_table::kRows;

// Not constexpr: reaching it in a constant expression stops the build.
void NoSuchPcKey();

// The columns of the key named `name`, at compile time.
consteval const PcKeyColumns& PcKeyNamed(std::string_view name) {
  for (const PcKeyRow& row : kPcKeys) {
    if (row.name == name) return row.keys;
  }
  NoSuchPcKey();
  return kPcKeys[0].keys;
}

// The row of a scan code (with or without the E0 prefix), or null.
constexpr const PcKeyRow* PcKeyByScanCode(std::uint8_t scan_code, bool e0) {
  const PcKeyRow* found = nullptr;
  for (const PcKeyRow& row : kPcKeys) {
    if (row.scan_code != scan_code) continue;
    if (row.e0 == e0) return &row;
    if (!row.e0) found = &row;
  }
  return found;
}

}  // namespace vortelin
