#pragma once
// The hosts' interrupt request: one process-wide flag.

#include <atomic>

#include "platform/interrupt.hh"

namespace vortelin {

// Raise() is async-signal-safe and may be called from any thread: the flag
// is a lock-free atomic.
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
