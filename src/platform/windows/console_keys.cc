#include "platform/windows/console_keys.hh"

#include <cstddef>
#include <string_view>

#include "types/cp437.hh"

namespace vortelin {
namespace {

enum class Does : std::uint8_t {
  kNothing,
  kTyped,    // the console's character, in code page 437
  kControl,  // the console's character if it is a control character, else `value`
  kChar,     // the character code `value`
  kScan,     // 0, then the scan code `value`
};

struct Action {
  Does does = Does::kNothing;
  std::uint8_t value = 0;
};

// What a key gives with no modifier, Shift, Ctrl and Alt: the BIOS's four
// columns.
struct Row {
  Action plain, shift, ctrl, alt;
};

constexpr std::uint8_t kLastScanCode = 0x58;  // F12
constexpr std::uint8_t kKeypadFirst = 0x47;   // Home / 7
constexpr std::uint8_t kKeypadLast = 0x53;    // Del / .
constexpr std::uint8_t kKeypadSlash = 0x35;   // the '/' key, enhanced
constexpr std::uint8_t kKeypadStar = 0x37;    // PrtSc when enhanced

constexpr Action Typed() { return {Does::kTyped, 0}; }
constexpr Action Char(std::uint8_t code) { return {Does::kChar, code}; }
constexpr Action Scan(std::uint8_t scan_code) { return {Does::kScan, scan_code}; }

using Table = std::array<Row, kLastScanCode + 1>;

constexpr Table MakeTable() {
  Table table{};
  // The keys of the main block that type a character type the layout's.
  const auto typing = [&table](std::uint8_t first, std::uint8_t last) {
    for (std::size_t s = first; s <= last; ++s) table[s] = {Typed(), Typed(), {}, {}};
  };
  typing(0x02, 0x0D);  // digit row
  typing(0x10, 0x1B);
  typing(0x1E, 0x29);
  typing(0x2B, 0x35);
  typing(0x56, 0x56);  // the extra key of 102-key keyboards

  // Letters by their place on a US keyboard: Ctrl gives the control
  // character, Alt the scan code.
  const auto letters = [&table](std::uint8_t first, std::string_view row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      Row& key = table[first + i];
      key.ctrl = {Does::kControl, static_cast<std::uint8_t>(row[i] & 0x1F)};
      key.alt = Scan(static_cast<std::uint8_t>(first + i));
    }
  };
  letters(0x10, "qwertyuiop");
  letters(0x1E, "asdfghjkl");
  letters(0x2C, "zxcvbnm");

  // Alt with 1 to 0, - and = gives 120 to 131.
  for (std::uint8_t s = 0x02; s <= 0x0D; ++s) table[s].alt = Scan(static_cast<std::uint8_t>(s + 0x76));
  table[0x03].ctrl = Scan(3);   // Ctrl+2
  table[0x07].ctrl = Char(30);  // Ctrl+6
  table[0x0C].ctrl = Char(31);  // Ctrl+-
  table[0x1A].ctrl = Char(27);  // Ctrl+[
  table[0x1B].ctrl = Char(29);  // Ctrl+]
  table[0x2B].ctrl = Char(28);  // Ctrl+backslash

  table[0x01] = {Char(27), Char(27), Char(27), {}};      // Esc
  table[0x0E] = {Char(8), Char(8), Char(127), {}};       // Backspace
  table[0x0F] = {Char(9), Scan(15), {}, {}};             // Tab
  table[0x1C] = {Char(13), Char(13), Char(10), {}};      // Enter, keypad Enter
  table[kKeypadStar] = {Char('*'), Char('*'), {}, {}};
  table[0x39] = {Char(' '), Char(' '), Char(' '), Char(' ')};
  for (std::uint8_t i = 0; i < 10; ++i) {  // F1 to F10
    table[0x3B + i] = {Scan(static_cast<std::uint8_t>(59 + i)), Scan(static_cast<std::uint8_t>(84 + i)),
                       Scan(static_cast<std::uint8_t>(94 + i)), Scan(static_cast<std::uint8_t>(104 + i))};
  }

  // The cursor and editing keys, grey or keypad: with and without Shift
  // the grey block's meaning.
  constexpr std::array<std::uint8_t, 10> kCursorKeys = {0x47, 0x48, 0x49, 0x4B, 0x4D,
                                                         0x4F, 0x50, 0x51, 0x52, 0x53};
  for (const std::uint8_t s : kCursorKeys) table[s] = {Scan(s), Scan(s), {}, {}};
  table[0x47].ctrl = Scan(119);  // Home
  table[0x49].ctrl = Scan(132);  // PgUp
  table[0x4B].ctrl = Scan(115);  // Left
  table[0x4D].ctrl = Scan(116);  // Right
  table[0x4F].ctrl = Scan(117);  // End
  table[0x51].ctrl = Scan(118);  // PgDn
  table[0x4A] = {Char('-'), Char('-'), {}, {}};
  table[0x4E] = {Char('+'), Char('+'), {}, {}};
  return table;
}

constexpr Table kTable = MakeTable();

// Keys whose enhanced form is a different key.
constexpr Row kKeypadSlashRow = {Char('/'), Char('/'), {}, {}};
constexpr Row kPrintScreenRow = {{}, {}, Scan(114), {}};
// A key beyond the table types what the layout gives it; a character put
// in without a key (scan code 0) is that character.
constexpr Row kOtherKeyRow = {Typed(), Typed(), {}, {}};
constexpr Row kNoKeyRow = {Typed(), Typed(), Typed(), {}};

PcKey TypedKey(char16_t character) {
  if (character == 0) return PcKey::None();
  if (character < 0x80) return PcKey::Char(static_cast<std::uint8_t>(character));
  const auto byte = cp437::FromUnicode(character);
  return byte ? PcKey::Char(*byte) : PcKey::None();
}

PcKey Perform(const Action& action, char16_t character) {
  switch (action.does) {
    case Does::kNothing:
      return PcKey::None();
    case Does::kTyped:
      return TypedKey(character);
    case Does::kControl:
      return PcKey::Char(character > 0 && character < 0x20 ? static_cast<std::uint8_t>(character)
                                                            : action.value);
    case Does::kChar:
      return PcKey::Char(action.value);
    case Does::kScan:
      return PcKey::Scan(action.value);
  }
  return PcKey::None();
}

const Row& RowOf(std::uint16_t scan_code, bool enhanced) {
  if (scan_code == 0) return kNoKeyRow;
  if (scan_code > kLastScanCode) return kOtherKeyRow;
  if (enhanced && scan_code == kKeypadSlash) return kKeypadSlashRow;
  if (enhanced && scan_code == kKeypadStar) return kPrintScreenRow;
  return kTable[scan_code];
}

}  // namespace

PcKey PcKeyFromConsole(const ConsoleKeyEvent& event) {
  if (!event.key_down) return PcKey::None();
  namespace state = console_state;
  const std::uint32_t modifiers = event.control_state;
  const bool alt = (modifiers & (state::kLeftAlt | state::kRightAlt)) != 0;
  const bool ctrl = (modifiers & (state::kLeftCtrl | state::kRightCtrl)) != 0;
  const bool shift = (modifiers & state::kShift) != 0;
  const bool enhanced = (modifiers & state::kEnhanced) != 0;
  const char16_t character = event.character;

  // AltGr reaches the console as Ctrl+Alt; where the layout gives the
  // combination a printable character, that character is the key.
  if (alt && ctrl && character >= 0x20 && character != 0x7F) return TypedKey(character);

  // With NumLock on (or Shift reversing it) a keypad key types its digit.
  const bool keypad = !enhanced && event.scan_code >= kKeypadFirst && event.scan_code <= kKeypadLast;
  if (keypad && !alt && !ctrl && character != 0) return TypedKey(character);

  // The BIOS's precedence: Alt, then Ctrl, then Shift.
  const Row& row = RowOf(event.scan_code, enhanced);
  const Action& action = alt ? row.alt : ctrl ? row.ctrl : shift ? row.shift : row.plain;
  return Perform(action, character);
}

}  // namespace vortelin
