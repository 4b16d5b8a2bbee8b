#pragma once
// One run of the menu, from the cleared screen to the written script.

#include "platform/display.hh"
#include "platform/files.hh"
#include "platform/interrupt.hh"
#include "platform/keyboard.hh"
#include "types/exit_status.hh"

namespace vortelin {

struct RunEnvironment {
  Keyboard& keyboard;
  Display& display;
  InterruptSource& interrupts;
  // The folder of VORTELIN.CFG, VORTELIN.SCR and VESK.BAT.
  FileSystem& files;
};

struct RunResult {
  int exit_status = kExitNormal;
  // Why the script could not be written, for the platform's main to put
  // into words; code 0 otherwise.
  FileError script_error;
};

// Runs the menu once. Returns 0 after the script was written, 150 after an
// interrupt request, 1 when the script could not be written.
RunResult RunMenu(const RunEnvironment& environment);

}  // namespace vortelin
