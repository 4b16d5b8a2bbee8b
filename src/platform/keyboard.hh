#pragma once
// The keyboard as the core sees it: the PC key stream of the BIOS
// compatible read. A key with a character code is that code; a key
// without one is 0 followed by its scan code.

#include <cstdint>

namespace vortelin {

// What a read delivers in place of a key once an interrupt request is
// pending (or the keyboard is lost): Enter, so that no read waits in vain
// and the run reaches the check point after it, where it stops.
inline constexpr std::uint8_t kStandInKey = 13;

class Keyboard {
 public:
  // Whether ReadKey would return at once (also when the second character of
  // a two-character key is still to be read). Never waits, never consumes.
  virtual bool KeyWaiting() = 0;

  // Blocks until something may have changed what KeyWaiting reports.
  // Never spins; may return early, so callers ask KeyWaiting again.
  virtual void AwaitKey() = 0;

  // The next character; waits for a key if none is ready. No echo, and
  // nothing typed ahead is discarded.
  virtual std::uint8_t ReadKey() = 0;

 protected:
  ~Keyboard() = default;
};

}  // namespace vortelin
