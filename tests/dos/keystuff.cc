// KEYSTUFF.COM, for the tests: puts keystrokes into the BIOS keyboard
// buffer for the program run after it, as if they had been typed. Each
// argument is a word in hex, scan code then character: 1E61 is a, 4400
// F10, 2E03 Ctrl+C. Exit status 0; 1 when the buffer (15 keys) was full;
// 2 for an argument that is not four hex digits.

#include <cstdint>
#include <string_view>

#include "dos/hex_digit.hh"
#include "platform/dos/bios_keyboard.hh"
#include "platform/dos/dos_process.hh"

extern "C" int DosMain() {
  const std::string_view tail = vortelin::dos::CommandTail();
  std::size_t i = 0;
  while (true) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i == tail.size() || tail[i] == '\r') return 0;
    unsigned word = 0;
    for (int digits = 0; digits < 4; ++digits, ++i) {
      const int digit = i < tail.size() ? HexDigit(tail[i]) : -1;
      if (digit < 0) return 2;
      word = word << 4 | static_cast<unsigned>(digit);
    }
    if (!vortelin::dos::StoreKey({static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)})) {
      return 1;
    }
  }
}
