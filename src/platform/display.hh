#pragma once
// Where the core's TextScreen becomes visible.

#include "types/text_screen.hh"

namespace vortelin {

class Display {
 public:
  // Makes the visible screen show `screen`. Called before every key wait
  // and once when the run ends, by either path.
  virtual void Show(const TextScreen& screen) = 0;

 protected:
  ~Display() = default;
};

}  // namespace vortelin
