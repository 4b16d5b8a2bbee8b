#pragma once
// The process: its end, and what DOS passed it.

#include <cstdint>
#include <string_view>

namespace vortelin::dos {

// INT 21h AH=4Ch: ends the program with `status` as ERRORLEVEL. The
// interrupt vectors must be given back first (InterruptVectors::Restore).
[[noreturn]] void Exit(std::uint8_t status);

// The command line after the program's name, as DOS left it in the PSP
// (at most 126 characters, leading blank included).
std::string_view CommandTail();

// DOS's version: major in the high byte, minor in the low.
std::uint16_t DosVersion();

}  // namespace vortelin::dos

// The program's entry, called by the start-up code with .bss cleared; its
// result is the exit status.
extern "C" int DosMain();
