/*
 * Points three interrupt vectors at the program's own handlers and later puts back the ones it
 * found, through INT 21h. The handlers and this code share three volatile bytes: the Take
 * functions read and clear them, the Pending ones only look. Install comes first, then Restore;
 * repeating either changes nothing.
 */
#include "platform/dos/interrupt_vectors.hh"

extern "C" {
void vortelin_dos_break_handler();
void vortelin_dos_ctrl_c_handler();
void vortelin_dos_critical_handler();
extern volatile std::uint8_t vortelin_dos_break_requested;
extern volatile std::uint8_t vortelin_dos_ctrl_c_requested;
extern volatile std::uint8_t vortelin_dos_critical_error;
}

namespace vortelin::dos {
namespace {

std::uint16_t CodeSegment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// The cast keeps the low 16 bits of the address, which serve as the offset within CS.
FarPointer Handler(void (*handler)()) {
  return {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)), CodeSegment()};
}

}  // namespace

bool TakeFlag(volatile std::uint8_t& flag) {
  std::uint8_t raised = 0;
  asm volatile("xchgb %0, %1" : "+q"(raised), "+m"(flag));
  return raised != 0;
}

FarPointer GetVector(std::uint8_t vector) {
  // INT 21h AH=35h answers in ES:BX; ES is the compiler's and goes back.
  std::uint16_t function = Pair(0x35, vector);
  std::uint16_t offset;
  std::uint16_t segment;
  // AX is 351Bh for vector 1Bh. The segment moves to DX before the pop overwrites ES.
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%dx\n\t"
      "popw %%es"
      : "+a"(function), "=b"(offset), "=d"(segment)
      :
      : "memory");
  return {offset, segment};
}

void SetVector(std::uint8_t vector, FarPointer handler) {
  // INT 21h AH=25h takes DS:DX; nothing may use memory while DS is lent.
  std::uint16_t function = Pair(0x25, vector);
  // Both halves of the handler's address are in registers before DS changes.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(function)
      : "d"(handler.offset), [segment] "r"(handler.segment)
      : "memory");
}

void InterruptVectors::Install() {
  // A second pass would record our own handlers as the found ones, and Restore would leave the
  // vectors pointing at them.
  if (installed_) return;
  found_break_ = GetVector(kBreak);
  found_ctrl_c_ = GetVector(kCtrlC);
  found_critical_error_ = GetVector(kCriticalError);
  // Cleared before the handlers go in, so a press right after SetVector is kept. DosCall empties
  // the critical error byte itself before each call.
  vortelin_dos_break_requested = 0;
  vortelin_dos_ctrl_c_requested = 0;
  SetVector(kBreak, BreakHandler());
  SetVector(kCtrlC, CtrlCHandler());
  SetVector(kCriticalError, CriticalErrorHandler());
  installed_ = true;
}

void InterruptVectors::Restore() {
  if (!installed_) return;
  SetVector(kBreak, found_break_);
  SetVector(kCtrlC, found_ctrl_c_);
  SetVector(kCriticalError, found_critical_error_);
  installed_ = false;
}

bool InterruptVectors::TakeBreak() { return TakeFlag(vortelin_dos_break_requested); }
bool InterruptVectors::TakeCtrlC() { return TakeFlag(vortelin_dos_ctrl_c_requested); }
bool InterruptVectors::BreakPending() { return vortelin_dos_break_requested != 0; }
bool InterruptVectors::CtrlCPending() { return vortelin_dos_ctrl_c_requested != 0; }

// Gives the byte itself, not a bool: driver code 0 (write-protected) arrives as 1 and code 2 (not
// ready) as 3, which Refined compares against.
std::uint8_t InterruptVectors::TakeCriticalError() {
  std::uint8_t error = 0;
  asm volatile("xchgb %0, %1" : "+q"(error), "+m"(vortelin_dos_critical_error));
  return error;
}

FarPointer InterruptVectors::BreakHandler() { return Handler(vortelin_dos_break_handler); }
FarPointer InterruptVectors::CtrlCHandler() { return Handler(vortelin_dos_ctrl_c_handler); }
FarPointer InterruptVectors::CriticalErrorHandler() { return Handler(vortelin_dos_critical_handler); }

}  // namespace vortelin::dos
