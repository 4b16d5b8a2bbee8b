#pragma once
// The interrupt keys and disk errors taken over for the run: Ctrl+Break
// (INT 1Bh) and DOS's Ctrl+C check (INT 23h) only record the request,
// and a critical error (INT 24h) fails the call instead of asking "Abort,
// Retry, Fail?". The vectors found are put back before the program ends.

#include <cstdint>

#include "platform/dos/real_mode.hh"

namespace vortelin::dos {

// Whether `flag` was set; clears it in the same instruction, so that a
// handler that sets it in between is not lost.
bool TakeFlag(volatile std::uint8_t& flag);

FarPointer GetVector(std::uint8_t vector);
void SetVector(std::uint8_t vector, FarPointer handler);

// At most one is installed at a time. The destructor gives the vectors
// back, so a scope around the run covers every way out that returns;
// Exit() returns nothing, so Restore() must come before it.
class InterruptVectors {
 public:
  InterruptVectors() = default;
  InterruptVectors(const InterruptVectors&) = delete;
  InterruptVectors& operator=(const InterruptVectors&) = delete;
  ~InterruptVectors() { Restore(); }

  static constexpr std::uint8_t kBreak = 0x1B;
  static constexpr std::uint8_t kCtrlC = 0x23;
  static constexpr std::uint8_t kCriticalError = 0x24;

  void Install();
  // Puts the vectors found by Install() back; does nothing when not
  // installed.
  void Restore();
  bool installed() const { return installed_; }

  // Whether Ctrl+Break was pressed, or DOS saw Ctrl+C, since the last
  // call; clears the record.
  static bool TakeBreak();
  static bool TakeCtrlC();
  // The same, without clearing it.
  static bool BreakPending();
  static bool CtrlCPending();
  // The driver's error code of the last critical error since the last
  // call, one up (0: none); clears the record.
  static std::uint8_t TakeCriticalError();

  // The handlers' addresses in this segment.
  static FarPointer BreakHandler();
  static FarPointer CtrlCHandler();
  static FarPointer CriticalErrorHandler();

 private:
  FarPointer found_break_;
  FarPointer found_ctrl_c_;
  FarPointer found_critical_error_;
  bool installed_ = false;
};

}  // namespace vortelin::dos
