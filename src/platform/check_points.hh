#pragma once
// The check points at which a pending interrupt request stops the run.

#include "platform/interrupt.hh"

namespace vortelin {

enum class CheckPoint { kKeyRead, kFile, kScreen };

// Thrown by a check point that finds the interrupt request set. It unwinds
// the run, so that destructors close files and drop an unfinished script.
struct InterruptStop {
  CheckPoint where;
};

class CheckPoints {
 public:
  explicit CheckPoints(InterruptSource& interrupts) : interrupts_(interrupts) {}

  // Stops the run if an interrupt request is pending.
  void After(CheckPoint where) {
    if (interrupts_.TakeRequest()) throw InterruptStop{where};
  }

 private:
  InterruptSource& interrupts_;
};

}  // namespace vortelin
