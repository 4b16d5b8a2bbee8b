#pragma once
// The interrupt request: raised asynchronously (signal handlers, the
// keyboard on Ctrl+C), acted on only at check points.

#include <csignal>

namespace vortelin {

class InterruptSource {
 public:
  virtual ~InterruptSource() = default;
  // Whether a request is pending; clears it when it is.
  virtual bool TakeRequest() = 0;
};

// The process-wide request flag. Raise() is async-signal-safe.
class InterruptFlag final : public InterruptSource {
 public:
  static void Raise() noexcept { flag_ = 1; }
  static bool Raised() noexcept { return flag_ != 0; }
  bool TakeRequest() override {
    if (flag_ == 0) return false;
    flag_ = 0;
    return true;
  }

 private:
  static inline volatile std::sig_atomic_t flag_ = 0;
};

}  // namespace vortelin
