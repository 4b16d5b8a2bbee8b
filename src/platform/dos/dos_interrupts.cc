#include "platform/dos/dos_interrupts.hh"

#include "platform/dos/interrupt_vectors.hh"

namespace vortelin::dos {

bool DosInterrupts::Pending() const {
  return keyboard_request_ != 0 || InterruptVectors::BreakPending() || InterruptVectors::CtrlCPending();
}

bool DosInterrupts::TakeRequest() {
  // All three taken, so that one stop answers every press before it.
  const bool keyboard = TakeFlag(keyboard_request_);
  const bool ctrl_break = InterruptVectors::TakeBreak();
  const bool ctrl_c = InterruptVectors::TakeCtrlC();
  return keyboard || ctrl_break || ctrl_c;
}

}  // namespace vortelin::dos
