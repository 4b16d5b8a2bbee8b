// vortelin: the menu on the terminal (on Windows: the console) that started
// it. Arguments and the environment are not read (TERM aside, which the
// terminal layer reads to learn the terminal's dialect).

#include <cstdio>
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

int main() {
  using namespace vortelin;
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
