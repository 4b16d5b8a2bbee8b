// VORTELIN.COM: the menu on DOS itself, on the BIOS keyboard and the text
// screen. The command line is not read.

#include "driver/run_sequence.hh"
#include "platform/dos/dos_display.hh"
#include "platform/dos/dos_file_system.hh"
#include "platform/dos/dos_interrupts.hh"
#include "platform/dos/dos_keyboard.hh"
#include "platform/dos/dos_process.hh"
#include "platform/dos/interrupt_vectors.hh"
#include "script/batch_script.hh"
#include "types/exit_status.hh"

namespace vortelin::dos {
namespace {

// In .bss rather than on the stack, whose size DOS decides.
constinit DosInterrupts interrupts;
constinit DosKeyboard keyboard{interrupts};
constinit DosDisplay display;
constinit DosFileSystem files;

// Appends `text` to `line` at `length`, as far as it fits.
void Append(char (&line)[128], std::uint16_t& length, std::string_view text) {
  for (const char c : text) {
    if (length < sizeof line) line[length++] = c;
  }
}

// The script's failure on standard error, below the last screen.
void ReportScriptError(FileError error) {
  char line[128];
  std::uint16_t length = 0;
  PutScriptFailure(error, ErrorText(static_cast<std::uint16_t>(error.code)),
                   [&](std::string_view part) { Append(line, length, part); });
  Append(line, length, "\r\n");
  display.OpenRowBelow();
  Write(kStandardError, line, length);
}

}  // namespace
}  // namespace vortelin::dos

extern "C" int DosMain() {
  using namespace vortelin;
  using namespace vortelin::dos;
  InterruptVectors vectors;
  vectors.Install();
  const RunResult result = RunMenu({keyboard, display, interrupts, files});
  // Still with the vectors taken: DOS looks for Ctrl+C while it writes.
  if (result.exit_status == kExitScriptNotWritten) {
    ReportScriptError(result.script_error);
  } else {
    // A shell may write its prompt where the cursor is, without a new
    // line (FreeCOM), in the colours the cells there have: a row of its
    // own below the last screen keeps both whole and readable.
    display.OpenRowBelow();
  }
  vectors.Restore();
  return result.exit_status;
}
