#pragma once
// The interrupt request: raised asynchronously (signal handlers, the
// keyboard on Ctrl+C, the console's control handler thread on Windows),
// acted on only at check points.

#include <atomic>

namespace vortelin {

class InterruptSource {
 public:
  virtual ~InterruptSource() = default;
  // Whether a request is pending; clears it when it is.
  virtual bool TakeRequest() = 0;
};

// The process-wide request flag. Raise() is async-signal-safe and may be
// called from any thread: the flag is a lock-free atomic.
class InterruptFlag final : public InterruptSource {
 public:
  static void Raise() noexcept { flag_.store(true); }
  static bool Raised() noexcept { return flag_.load(); }
  bool TakeRequest() override { return flag_.exchange(false); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  static inline std::atomic<bool> flag_ = false;
};

}  // namespace vortelin
