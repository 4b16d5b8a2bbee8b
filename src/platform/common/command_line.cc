/*
 * Answers a lone option on standard output and words the message for a script that could not be
 * written. The help text is joined from shared parts and parts taken from kHostUsage.
 */
#include "platform/common/command_line.hh"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/common/copyright.hh"
#include "platform/common/usage_text.hh"
#include "script/batch_script.hh"

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace vortelin {
namespace {

// Between the parts of kHostUsage.
constexpr std::string_view kUsageFiles =
    "  VORTELIN.CFG  the configuration, read if it is a regular file\n"
    "  VORTELIN.SCR  the colours of the menu, read if it is a regular file\n"
    "                (vortelin-colours turns it into a picture and back)\n";
constexpr std::string_view kUsageArguments =
    "\n"
    "Arguments change nothing, but for a lone --help (this text) or --version.\n"
    "\n";

// Writes by length, as a string_view need not end in a 0 byte, and returns 0 or EOF to suit the
// `written >= 0` test below.
int PutText(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : EOF;
}

}  // namespace

int AnswerOption(int argc, char** argv) {
  // The program name counts too: "vortelin --help x" has argc 3 and gets -1.
  if (argc != 2) return -1;
  int written = 0;
  if (std::strcmp(argv[1], "--help") == 0) {
    for (const std::string_view part : {kHostUsage.opening, kUsageFiles, kHostUsage.script,
                                        kUsageArguments, kHostUsage.ending}) {
      // A failure sticks, even if later parts go out.
      if (PutText(part) != 0) written = EOF;
    }
  } else if (std::strcmp(argv[1], "--version") == 0) {
    written = std::fputs("vortelin " VORTELIN_VERSION "\n", stdout);
    if (written >= 0) written = std::fputs(kCopyrightLines, stdout);
  } else {
    return -1;
  }
  // Output may still sit in the buffer, so the flush is what reveals a full disk; it then gives 1.
  return written >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// `error.code` must be an errno value, since strerror words it.
std::string ScriptFailureMessage(const FileError& error) {
  // The folder is named where it refused the script, as the file itself
  // may be writable.
  return "vortelin: cannot write " + std::string(kScriptFileName) + ": " +
         (error.in_folder ? "this folder: " : "") + std::strerror(error.code);
}

}  // namespace vortelin
