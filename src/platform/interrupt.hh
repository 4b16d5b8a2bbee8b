#pragma once
// The interrupt request: raised asynchronously (signal handlers, the
// keyboard on Ctrl+C, the console's control handler thread on Windows),
// acted on only at check points.

namespace vortelin {

class InterruptSource {
 public:
  // Whether a request is pending; clears it when it is.
  virtual bool TakeRequest() = 0;

 protected:
  ~InterruptSource() = default;
};

}  // namespace vortelin
