#pragma once
// One run of the menu, from the cleared screen to the written script.

#include <string>

#include "platform/check_points.hh"
#include "types/exit_status.hh"
#include "platform/display.hh"
#include "platform/common/file.hh"
#include "platform/interrupt.hh"
#include "platform/keyboard.hh"

namespace vortelin {

struct RunEnvironment {
  Keyboard& keyboard;
  Display& display;
  InterruptSource& interrupts;
  Directory directory = Directory::Current();
};

struct RunResult {
  int exit_status = kExitNormal;
  // One line for standard error when the run failed; empty otherwise.
  std::string diagnostic;
};

// Runs the menu once. Returns 0 after the script was written, 150 after an
// interrupt request, 1 when the script could not be written.
RunResult RunMenu(const RunEnvironment& environment);

}  // namespace vortelin
