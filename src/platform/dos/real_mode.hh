#pragma once
// Calls of BIOS and DOS services and access to memory outside the
// program's segment, from 16-bit code that the compiler believes flat:
// CS, DS, ES and SS all hold the program's segment and must keep it. FS
// is the compiler's blind spot, so far memory goes through it.

#include <cstdint>

namespace vortelin::dos {

// The registers a service takes and returns. EBP is saved around the
// call, since some BIOSes change it; segment registers are never passed.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t flags = 0;  // on return

  constexpr std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  constexpr std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  constexpr bool carry() const { return (flags & 0x0001) != 0; }
  constexpr bool zero() const { return (flags & 0x0040) != 0; }
};

constexpr std::uint16_t Pair(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>(high << 8 | low);
}

// A pointer into this segment as a 16-bit offset, for DS:DX and the like.
// A .COM program's addresses all lie below 64 KiB.
inline std::uint16_t Near(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

template <std::uint8_t kVector>
inline Registers Interrupt(Registers r) {
  // The flags are popped into memory: a pop with an ESP-based operand
  // computes its address after ESP has moved back.
  asm volatile(
      "pushl %%ebp\n\t"
      "int %[vector]\n\t"
      "popl %%ebp\n\t"
      "pushfw\n\t"
      "popw %[flags]"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), [flags] "=m"(r.flags)
      : [vector] "i"(kVector)
      : "memory", "cc");
  return r;
}

// segment:offset, as interrupt vectors and the screen are addressed.
struct FarPointer {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  constexpr bool operator==(const FarPointer&) const = default;
};

inline void LoadFs(std::uint16_t segment) { asm volatile("movw %0, %%fs" : : "r"(segment) : "memory"); }

// The byte or word at segment:offset.
inline std::uint8_t PeekByte(FarPointer at) {
  LoadFs(at.segment);
  return *reinterpret_cast<volatile __seg_fs const std::uint8_t*>(at.offset);
}
inline std::uint16_t PeekWord(FarPointer at) {
  LoadFs(at.segment);
  return *reinterpret_cast<volatile __seg_fs const std::uint16_t*>(at.offset);
}

// `count` words between this segment and far memory. ES is borrowed for
// the string instruction and given back.
void CopyWordsToFar(FarPointer destination, const std::uint16_t* source, std::uint16_t count);
void CopyWordsFromFar(std::uint16_t* destination, FarPointer source, std::uint16_t count);

}  // namespace vortelin::dos
