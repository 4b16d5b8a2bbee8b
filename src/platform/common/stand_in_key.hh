#pragma once
// The key a read returns when no real one will come for it: after an
// interrupt (a signal, the console's control event), and for ever once
// the keyboard is lost, 13 stands in, so that no read waits in vain and
// the run reaches its next check point.

#include <cstdint>

#include "platform/interrupt.hh"

namespace vortelin {

class StandInKey {
 public:
  static constexpr std::uint8_t kKey = 13;

  // An interrupt came: one stand-in is due once the real keys are read.
  void Interrupted() { due_ = true; }

  // Whether a read with no real key left returns at once; `lost`: the
  // keyboard will never deliver again.
  bool Due(bool lost) const { return due_ || lost; }

  // The stand-in; a lost keyboard raises the interrupt with it, so that
  // the run ends rather than reading on.
  std::uint8_t Take(bool lost) {
    due_ = false;
    if (lost) InterruptFlag::Raise();
    return kKey;
  }

 private:
  bool due_ = false;
};

}  // namespace vortelin
