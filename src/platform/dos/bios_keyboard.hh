#pragma once
// The BIOS keyboard (INT 16h): the compatible read and its test, as the
// BIOS gives them, and giving the time away while nothing is typed.

#include <cstdint>

namespace vortelin::dos {

// One keystroke of the compatible read: the character (0 for a key that
// has none) and the scan code. 0000h is what the BIOS stores for
// Ctrl+Break.
struct BiosKey {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;

  constexpr bool IsBreak() const { return character == 0 && scan_code == 0; }
  constexpr bool operator==(const BiosKey&) const = default;
};

struct KeyTest {
  bool ready = false;
  BiosKey key;  // the key the next read takes, when ready
};

// INT 16h AH=01h: never waits, takes nothing.
KeyTest TestKey();
// INT 16h AH=00h: waits for a keystroke and takes it.
BiosKey ReadKey();
// INT 16h AH=05h: puts a keystroke at the end of the buffer; false when
// the buffer (15 keys) is full.
bool StoreKey(BiosKey key);

// Gives the rest of this time slice away: to a multitasker that takes it
// (INT 2Fh AX=1680h, Windows, OS/2, DOSBox, DOS idle drivers), else HLT
// until the next interrupt (the timer's, at the latest).
enum class IdleMethod : std::uint8_t { kUnknown, kRelease, kHalt };
IdleMethod Idle();

}  // namespace vortelin::dos
