#pragma once
// The interrupt request on DOS: Ctrl+Break and DOS's own Ctrl+C check
// record it in their handlers (interrupt_vectors), the keyboard when it
// reads Ctrl+C. No threads, so volatile bytes read and cleared in one
// instruction are enough.

#include <cstdint>

#include "platform/interrupt.hh"

namespace vortelin::dos {

class DosInterrupts final : public InterruptSource {
 public:
  // Ctrl+C read from the keyboard.
  void Raise() { keyboard_request_ = 1; }
  // Whether a request waits, without taking it.
  bool Pending() const;
  bool TakeRequest() override;

 private:
  volatile std::uint8_t keyboard_request_ = 0;
};

}  // namespace vortelin::dos
