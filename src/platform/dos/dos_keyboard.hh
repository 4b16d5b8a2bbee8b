#pragma once
// The core's keyboard on the BIOS compatible read (INT 16h AH=00h): a key
// with a character is that character, one without is 0 and then its scan
// code, exactly as the BIOS gives them. Ctrl+C (character 3) raises the
// interrupt request instead; Ctrl+Break's 0000h delivers nothing.

#include <cstdint>

#include "platform/dos/dos_interrupts.hh"
#include "platform/keyboard.hh"

namespace vortelin::dos {

class DosKeyboard final : public Keyboard {
 public:
  explicit constexpr DosKeyboard(DosInterrupts& interrupts) : interrupts_(interrupts) {}

  bool KeyWaiting() override;
  void AwaitKey() override;
  std::uint8_t ReadKey() override;

 private:
  // Takes the keys at the head of the BIOS buffer that deliver nothing:
  // Ctrl+Break's 0000h, and Ctrl+C, which raises the request.
  void TakeInterruptKeys();

  DosInterrupts& interrupts_;
  std::uint8_t scan_code_ = 0;  // of a key whose 0 has been read
  bool scan_code_due_ = false;
};

}  // namespace vortelin::dos
