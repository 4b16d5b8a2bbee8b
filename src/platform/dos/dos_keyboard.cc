/*
 * Delivers BIOS keys one byte at a time and diverts Ctrl+C to the interrupt request. KeyWaiting()
 * first clears interrupt keys from the head of the buffer, so ReadKey() then finds a scan code
 * due, a request or an ordinary key.
 */
#include "platform/dos/dos_keyboard.hh"

#include "platform/dos/bios_keyboard.hh"

namespace vortelin::dos {
namespace {

constexpr std::uint8_t kCtrlC = 3;

}  // namespace

void DosKeyboard::TakeInterruptKeys() {
  while (true) {
    const KeyTest test = TestKey();
    if (!test.ready) return;
    if (test.key.character == kCtrlC) {
      interrupts_.Raise();
    } else if (!test.key.IsBreak()) {
      return;
    }
    dos::ReadKey();
  }
}

// A pending request counts as a key, so a waiting ReadKey() wakes and returns kStandInKey.
bool DosKeyboard::KeyWaiting() {
  if (scan_code_due_) return true;
  TakeInterruptKeys();
  return interrupts_.Pending() || TestKey().ready;
}

void DosKeyboard::AwaitKey() {
  if (!KeyWaiting()) Idle();
}

std::uint8_t DosKeyboard::ReadKey() {
  while (!KeyWaiting()) Idle();
  if (scan_code_due_) {
    scan_code_due_ = false;
    return scan_code_;
  }
  // Typed-ahead keys stay in the buffer while a request waits.
  if (interrupts_.Pending()) return kStandInKey;
  const BiosKey key = dos::ReadKey();
  if (key.character == 0) {
    scan_code_ = key.scan_code;
    scan_code_due_ = true;
  }
  return key.character;
}

}  // namespace vortelin::dos
