#pragma once
// What the BIOS compatible read delivers for a key event of the Windows
// console. The console names the key by its PC scan code and states the
// modifiers, so nothing is guessed: the BIOS table gives the answer, with
// the console's character (the keyboard layout applied) for the keys that
// type one. Pure and portable, so it is tested on every system.

#include <cstdint>

#include "types/pc_keys.hh"

namespace vortelin {

// The fields of a KEY_EVENT_RECORD that decide the key, in the console's
// own values.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t scan_code = 0;    // wVirtualScanCode; 0 for a character put in without a key
  char16_t character = 0;         // uChar.UnicodeChar; 0 for none
  std::uint32_t control_state = 0;  // dwControlKeyState
};

// The bits of dwControlKeyState.
namespace console_state {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
inline constexpr std::uint32_t kNumLock = 0x0020;
inline constexpr std::uint32_t kScrollLock = 0x0040;
inline constexpr std::uint32_t kCapsLock = 0x0080;
// The key is one of the grey block (or keypad Enter and /, right Ctrl and Alt).
inline constexpr std::uint32_t kEnhanced = 0x0100;
}  // namespace console_state

// One press of the key (the caller repeats it for the repeat count). A
// release, and a key the compatible read does not report, give None,
// but for the release of Alt that brings a code typed on the keypad;
// never a break, which the console reports as a control event.
PcKey PcKeyFromConsole(const ConsoleKeyEvent& event);

}  // namespace vortelin
