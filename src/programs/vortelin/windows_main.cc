// vortelin: the menu on the console that started it. Arguments and the
// environment are not read, but for a lone --help or --version.
//
// The console is opened by name, and nothing is written to a standard
// handle while a file is open: a missing one does no harm.

#include "platform/windows/windows_console.hh"
#include "programs/vortelin/command_line.hh"

int main(int argc, char** argv) {
  using namespace vortelin;
  if (const int status = AnswerOption(argc, argv); status >= 0) return status;
  return RunOnTerminal<WindowsConsole>();
}
