// vortelin: the menu on the terminal that started it. Arguments and the
// environment are not read (TERM aside, which the terminal layer reads to
// learn the terminal's dialect), but for a lone --help or --version.

#include "platform/posix/posix_descriptors.hh"
#include "platform/posix/posix_terminal.hh"
#include "programs/vortelin/command_line.hh"

int main(int argc, char** argv) {
  using namespace vortelin;
  if (const int status = AnswerOption(argc, argv); status >= 0) return status;
  KeepStandardDescriptorsOpen();
  return RunOnTerminal<PosixTerminal>();
}
