// SETMODE.COM, for the tests: sets the video mode given as two hex digits
// (01 is 40 x 25 text, 13 is 320 x 200 graphics) through INT 10h AH=00h.
// Exit status 0; 2 for an argument that is not two hex digits.

#include <cstdint>
#include <string_view>

#include "dos/hex_digit.hh"
#include "platform/dos/dos_process.hh"
#include "platform/dos/real_mode.hh"

extern "C" int DosMain() {
  std::string_view tail = vortelin::dos::CommandTail();
  while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  if (tail.size() < 2 || HexDigit(tail[0]) < 0 || HexDigit(tail[1]) < 0) return 2;
  const auto mode = static_cast<std::uint8_t>(HexDigit(tail[0]) << 4 | HexDigit(tail[1]));
  vortelin::dos::Interrupt<0x10>({.ax = mode});
  return 0;
}
