#pragma once
// What the hosted mains of vortelin share: the answer to a lone --help or
// --version, and one run on a terminal with its failure message.

#include <cstdio>
#include <exception>

#include "driver/run_sequence.hh"
#include "platform/interrupt.hh"

namespace vortelin {

// The answer to a lone --help or --version, on standard output; nothing
// else is touched. The exit status, or -1 for any other command line.
int AnswerOption(int argc, char** argv);

// For the companion tools, first thing: standard output takes bytes as
// they are on every system (a script, a colour file; Windows would make
// each LF a CR LF), and on POSIX a closed standard descriptor is opened on
// /dev/null.
void PrepareStandardOutput();

// Runs the menu once on a `Terminal` (a Keyboard and a Display that gives
// the terminal back in Finish()), then reports a failure on standard error.
template <class Terminal>
int RunOnTerminal() {
  RunResult result;
  try {
    Terminal terminal;
    InterruptFlag interrupts;
    result = RunMenu({terminal, terminal, interrupts});
    // Messages go out only once the terminal is back as it was found.
    terminal.Finish();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vortelin: %s\n", error.what());
    return 1;
  }
  if (!result.diagnostic.empty()) std::fprintf(stderr, "%s\n", result.diagnostic.c_str());
  return result.exit_status;
}

}  // namespace vortelin
