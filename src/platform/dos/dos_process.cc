#include "platform/dos/dos_process.hh"

#include "platform/dos/real_mode.hh"

namespace vortelin::dos {

void Exit(std::uint8_t status) {
  Interrupt<0x21>({.ax = Pair(0x4C, status)});
  __builtin_unreachable();
}

std::string_view CommandTail() {
  // The PSP is the first 256 bytes of the program's own segment.
  const auto* psp = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(0x80));
  const auto length = static_cast<std::uint8_t>(psp[0]);
  return {psp + 1, length < 127 ? length : std::size_t{126}};
}

std::uint16_t DosVersion() {
  const Registers r = Interrupt<0x21>({.ax = 0x3000});
  return Pair(r.al(), r.ah());
}

}  // namespace vortelin::dos
