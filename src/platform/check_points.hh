#pragma once
// The check points at which a pending interrupt request stops the run.

#include "platform/interrupt.hh"

namespace vortelin {

// Whether a check point found an interrupt request, which stops the run.
// Each step hands it back to its caller, up to the run sequence, which
// closes the files and drops an unfinished script.
struct [[nodiscard]] Stopped {
  bool stopped = false;
  constexpr explicit operator bool() const { return stopped; }
};
inline constexpr Stopped kGoOn{false};
inline constexpr Stopped kStop{true};

class CheckPoints {
 public:
  explicit constexpr CheckPoints(InterruptSource& interrupts) : interrupts_(interrupts) {}

  // Stops the run if an interrupt request is pending; called after each
  // key read, file operation and screen written.
  Stopped After() { return {interrupts_.TakeRequest()}; }

 private:
  InterruptSource& interrupts_;
};

}  // namespace vortelin
