#include "platform/dos/bios_keyboard.hh"

#include "platform/dos/real_mode.hh"

namespace vortelin::dos {
namespace {

BiosKey FromAx(std::uint16_t ax) {
  return {static_cast<std::uint8_t>(ax), static_cast<std::uint8_t>(ax >> 8)};
}

// Asked once; a multitasker does not come or go while the program runs.
constinit IdleMethod idle_method = IdleMethod::kUnknown;

}  // namespace

KeyTest TestKey() {
  const Registers r = Interrupt<0x16>({.ax = 0x0100});
  if (r.zero()) return {};
  return {true, FromAx(r.ax)};
}

BiosKey ReadKey() { return FromAx(Interrupt<0x16>({.ax = 0x0000}).ax); }

bool StoreKey(BiosKey key) {
  return Interrupt<0x16>({.ax = 0x0500, .cx = Pair(key.scan_code, key.character)}).al() == 0;
}

IdleMethod Idle() {
  if (idle_method != IdleMethod::kHalt) {
    // AL comes back 0 where the call is taken, unchanged where it is not.
    const bool taken = Interrupt<0x2F>({.ax = 0x1680}).al() == 0;
    if (taken) return idle_method = IdleMethod::kRelease;
    idle_method = IdleMethod::kHalt;
  }
  asm volatile("sti\n\thlt");
  return idle_method;
}

}  // namespace vortelin::dos
