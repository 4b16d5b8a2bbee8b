#pragma once
// A keyboard whose read gets a stand-in when no real key will come for
// it: after an interrupt (a signal, the console's control event) and for
// ever once the keyboard is lost, 13 stands in, so that no read waits in
// vain and the run reaches its next check point.

#include <cstdint>

#include "platform/host/interrupt_flag.hh"
#include "platform/keyboard.hh"

namespace vortelin {

class StandInKeyboard : public Keyboard {
 public:
  std::uint8_t ReadKey() final {
    while (!KeyWaiting()) AwaitKey();
    if (HasRealKey()) return TakeRealKey();
    stand_in_due_ = false;
    // A lost keyboard raises the interrupt with it, so that the run ends
    // rather than reading on.
    if (Lost()) InterruptFlag::Raise();
    return kStandInKey;
  }

 protected:
  // Whether ReadKey would return at once.
  bool Ready() const { return HasRealKey() || stand_in_due_ || Lost(); }
  // An interrupt came: one stand-in is due once the real keys are read.
  void StandInDue() { stand_in_due_ = true; }

  virtual bool HasRealKey() const = 0;
  virtual std::uint8_t TakeRealKey() = 0;
  // The keyboard will never deliver again.
  virtual bool Lost() const = 0;

 private:
  bool stand_in_due_ = false;
};

}  // namespace vortelin
