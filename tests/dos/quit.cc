// QUIT.COM, for the tests on a PC emulator: writes DOS's buffers to the
// disks, then powers the machine off through the emulator's exit port
// (QEMU's isa-debug-exit at F4h). Where there is no such port it ends as
// a program, with status 1.

#include "platform/dos/real_mode.hh"

extern "C" int DosMain() {
  using namespace vortelin::dos;
  Interrupt<0x21>({.ax = 0x0D00});  // disk reset: every dirty buffer written
  asm volatile("outb %%al, $0xF4" : : "a"(std::uint16_t{0}));
  return 1;
}
