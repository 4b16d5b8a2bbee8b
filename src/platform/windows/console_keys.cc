#include "platform/windows/console_keys.hh"

#include "types/cp437.hh"

namespace vortelin {
namespace {

constexpr std::uint8_t kLastScanCode = 0x58;  // F12
constexpr std::uint8_t kKeypadFirst = 0x47;   // Home / 7
constexpr std::uint8_t kKeypadLast = 0x53;    // Del / .
constexpr std::uint8_t kKeypadStar = 0x37;
constexpr std::uint8_t k102ndKey = 0x56;      // the extra key of 102-key keyboards
constexpr std::uint8_t kAltKey = 0x38;

PcKey TypedKey(char16_t character) {
  if (character == 0) return PcKey::None();
  if (character < 0x80) return PcKey::Char(character);
  const auto byte = cp437::FromUnicode(character);
  return byte ? PcKey::Char(*byte) : PcKey::None();
}

bool IsKeypad(std::uint8_t scan_code) {
  return scan_code == kKeypadStar || (scan_code >= kKeypadFirst && scan_code <= kKeypadLast);
}

// The keys of the main block that type a character type the layout's,
// alone and with Shift.
bool TypesLayoutCharacter(const PcKeyRow& row) {
  const PcKey plain = row.keys.plain;
  return plain.kind == PcKey::kChar && plain.code > ' ' && plain.code < 0x7F && !row.e0 &&
         !IsKeypad(row.scan_code);
}

// Letters are known by their place on a US keyboard; Ctrl gives the
// control character of the layout's letter where the console has one.
bool IsLetter(const PcKeyRow& row) {
  const PcKey plain = row.keys.plain;
  return plain.kind == PcKey::kChar && plain.code >= 'a' && plain.code <= 'z';
}

}  // namespace

PcKey PcKeyFromConsole(const ConsoleKeyEvent& event) {
  // A code typed with Alt on the keypad comes with the release of Alt;
  // every other release is nothing.
  if (!event.key_down) {
    return event.scan_code == kAltKey ? TypedKey(event.character) : PcKey::None();
  }
  namespace state = console_state;
  const std::uint32_t modifiers = event.control_state;
  const bool alt = (modifiers & (state::kLeftAlt | state::kRightAlt)) != 0;
  const bool ctrl = (modifiers & (state::kLeftCtrl | state::kRightCtrl)) != 0;
  const bool shift = (modifiers & state::kShift) != 0;
  const bool enhanced = (modifiers & state::kEnhanced) != 0;
  const char16_t character = event.character;
  const std::uint16_t scan_code = event.scan_code;

  // AltGr reaches the console as Ctrl+Alt; where the layout gives the
  // combination a printable character, that character is the key.
  if (alt && ctrl && character >= 0x20 && character != 0x7F) return TypedKey(character);

  // With NumLock on (or Shift reversing it) a keypad key types its digit.
  const bool keypad = !enhanced && scan_code >= kKeypadFirst && scan_code <= kKeypadLast;
  if (keypad && !alt && !ctrl && character != 0) return TypedKey(character);

  // A character put in without a key (scan code 0) is that character; a
  // key beyond the table types what the layout gives it.
  if (scan_code == 0) return alt ? PcKey::None() : TypedKey(character);
  if (scan_code > kLastScanCode || scan_code == k102ndKey) {
    return alt || ctrl ? PcKey::None() : TypedKey(character);
  }

  const PcKeyRow* row = PcKeyByScanCode(static_cast<std::uint8_t>(scan_code), enhanced);
  if (row == nullptr) return PcKey::None();
  if (!alt && !ctrl && TypesLayoutCharacter(*row)) return TypedKey(character);
  if (!alt && ctrl && IsLetter(*row) && character > 0 && character < 0x20) {
    return PcKey::Char(character);
  }
  return Pick(row->keys, shift, ctrl, alt);
}

}  // namespace vortelin
