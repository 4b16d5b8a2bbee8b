#pragma once
// What the hosted mains of vortelin share: the answer to a lone --help or
// --version, and one run on a terminal with its failure message.

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "driver/run_sequence.hh"
#include "platform/host/host_file_system.hh"
#include "platform/host/interrupt_flag.hh"
#include "platform/host/memory_reserve.hh"

namespace vortelin {

// The answer to a lone --help or --version, on standard output; nothing
// else is touched. The exit status, or -1 for any other command line.
int AnswerOption(int argc, char** argv);

// The line for standard error when the script could not be written.
std::string ScriptFailureMessage(const FileError& error);
// The same line, put on standard error without the heap.
void ReportScriptFailure(const FileError& error);
// The warning for a script written whose permission bits are not the old
// one's, `error` being the reason.
std::string ScriptModeWarning(int error);

// Runs the menu once on a `Terminal` (a Keyboard and a Display that gives
// the terminal back in Finish(line_follows)) in the current folder, then
// reports a failure on standard error.
template <class Terminal>
int RunOnTerminal() {
  // Before the terminal is touched: nothing to hand back yet.
  if (!HoldMemoryReserve()) {
    ReportScriptFailure({ENOMEM});
    return 1;
  }
  RunResult result;
  int mode_error = 0;
  bool ran = false;
  try {
    Terminal terminal;
    InterruptFlag interrupts;
    HostFileSystem files;
    result = RunMenu({terminal, terminal, interrupts, files});
    ran = true;
    if (result.exit_status == kExitNormal) mode_error = files.mode_error();
    // Messages go out only once the terminal is back as it was found,
    // below the screen.
    terminal.Finish(result.script_error.failed());
  } catch (const std::bad_alloc&) {
    // Once the run is over its script is settled, and its status stands.
    if (!ran) {
      ReportScriptFailure({ENOMEM});
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vortelin: %s\n", error.what());
    return 1;
  }
  if (result.script_error.failed()) {
    std::fprintf(stderr, "%s\n", ScriptFailureMessage(result.script_error).c_str());
  }
  // The script is in place, so the run still succeeds.
  if (mode_error != 0) std::fprintf(stderr, "%s\n", ScriptModeWarning(mode_error).c_str());
  return result.exit_status;
}

}  // namespace vortelin
