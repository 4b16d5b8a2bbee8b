#include "platform/common/command_line.hh"

#include <cstdio>
#include <cstring>

#include "platform/common/copyright.hh"
#include "script/batch_script.hh"

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace vortelin {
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

}  // namespace

int AnswerOption(int argc, char** argv) {
  if (argc != 2) return -1;
  int written = 0;
  if (std::strcmp(argv[1], "--help") == 0) {
    written = std::fputs(kUsage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    written = std::fputs("vortelin " VORTELIN_VERSION "\n", stdout);
    if (written >= 0) written = std::fputs(kCopyrightLines, stdout);
  } else {
    return -1;
  }
  return written >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

std::string ScriptFailureMessage(const FileError& error) {
  // The folder is named where it refused the script, as the file itself
  // may be writable.
  return "vortelin: cannot write " + std::string(kScriptFileName) + ": " +
         (error.in_folder ? "this folder: " : "") + std::strerror(error.code);
}

}  // namespace vortelin
