// vortelin: the menu on the terminal (on Windows: the console) that started
// it. Arguments and the environment are not read (TERM aside, which the
// terminal layer reads to learn the terminal's dialect), but for a lone
// --help or --version.

#include <cstdio>
#include <cstring>
#include <exception>

#include "driver/run_sequence.hh"
#include "platform/interrupt.hh"

#ifdef _WIN32
#include "platform/windows_console.hh"

namespace {

using Terminal = vortelin::WindowsConsole;

// The console is opened by name, and nothing is written to a standard
// handle while a file is open: a missing one does no harm.
void KeepStandardDescriptorsOpen() {}

}  // namespace
#else
#include <fcntl.h>

#include "platform/posix_terminal.hh"

namespace {

using Terminal = vortelin::PosixTerminal;

// A closed standard descriptor would go to the next file opened (the
// terminal layer's wake pipe, the script). /dev/null stands in: a closed
// input then reads as an ended one.
void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return;
  }
}

}  // namespace
#endif

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace {

constexpr char kUsage[] =
    "usage: vortelin\n"
    "\n"
    "Shows the menu of a communications set-up on this terminal, reads one or\n"
    "two keys and writes VESK.BAT, the batch script of the action picked, for\n"
    "the batch file that started vortelin to run. All in the current folder:\n"
    "\n"
    "  VORTELIN.CFG  the configuration, read if it is a regular file\n"
    "  VORTELIN.SCR  the colours of the menu, read if it is a regular file\n"
    "                (vortelin-colours turns it into a picture and back)\n"
    "  VESK.BAT      the script, replaced whole, keeping its permissions\n"
    "\n"
    "Arguments change nothing, but for a lone --help (this text) or --version.\n"
    "\n"
    "Exit status: 0 the script was written, 1 it could not be (the reason on\n"
    "standard error), 150 interrupted by Ctrl+C, a signal or the end of the\n"
    "input (no script written).\n"
    "\n"
    "More in man vortelin.\n";

// The answer to a lone --help or --version, on standard output; nothing
// else is touched. The exit status, or -1 for any other command line.
int AnswerOption(int argc, char** argv) {
  if (argc != 2) return -1;
  int written = 0;
  if (std::strcmp(argv[1], "--help") == 0) {
    written = std::fputs(kUsage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    written = std::fputs("vortelin " VORTELIN_VERSION "\n", stdout);
  } else {
    return -1;
  }
  return written >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vortelin;
  if (const int status = AnswerOption(argc, argv); status >= 0) return status;
  KeepStandardDescriptorsOpen();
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
