// vortelin: the menu on the terminal that started it. Arguments and the
// environment are not read (TERM aside, which the terminal layer reads to
// learn the terminal's dialect).

#include <fcntl.h>

#include <cstdio>
#include <exception>

#include "driver/run_sequence.hh"
#include "platform/interrupt.hh"
#include "platform/posix_terminal.hh"

namespace {

// A closed standard descriptor would go to the next file opened (the
// terminal layer's wake pipe, the script). /dev/null stands in: a closed
// input then reads as an ended one.
void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return;
  }
}

}  // namespace

int main() {
  using namespace vortelin;
  KeepStandardDescriptorsOpen();
  RunResult result;
  try {
    PosixTerminal terminal;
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
