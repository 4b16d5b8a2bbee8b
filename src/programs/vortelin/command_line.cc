/*
 * Answers a lone --help or --version on standard output, and words the messages about a script
 * that could not be written or did not keep its permissions. AnswerOption gathers the text as
 * pieces and sends them through PutText and FlushText, which hand back errno values. Both script
 * failure messages take their wording from PutScriptFailure: one grows a string, the other fills a
 * fixed buffer.
 */
#include "programs/vortelin/command_line.hh"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/copyright.hh"
#include "programs/vortelin/usage_text.hh"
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

// 0, or the errno value of the failure (EIO when the library set none).
int PutText(std::string_view text) {
  // Cleared first, so that a value left by an earlier call is not taken for this write's reason.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return 0;
  return errno != 0 ? errno : EIO;
}

int FlushText() {
  errno = 0;
  if (std::fflush(stdout) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

}  // namespace

int AnswerOption(int argc, char** argv) {
  if (argc != 2) return -1;
  std::vector<std::string_view> parts;
  if (std::strcmp(argv[1], "--help") == 0) {
    parts = {kHostUsage.opening, kUsageFiles, kHostUsage.script, kUsageArguments,
             kHostUsage.ending};
  } else if (std::strcmp(argv[1], "--version") == 0) {
    parts = {"vortelin " VORTELIN_VERSION "\n", kCopyrightLines};
  } else {
    // A negative value tells the mains to go on and run the menu.
    return -1;
  }
  // The first failure's reason: later calls may set errno to another.
  int error = 0;
  for (const std::string_view part : parts) {
    if (error == 0) error = PutText(part);
  }
  // Standard output may be buffered, so a full disk can show up only here, after each write has
  // succeeded.
  if (error == 0) error = FlushText();
  if (error == 0) return 0;
  std::fprintf(stderr, "vortelin: cannot write standard output: %s\n",
               std::strerror(error));
  return 1;
}

// The text has no line end; RunOnTerminal adds it.
std::string ScriptFailureMessage(const FileError& error) {
  std::string line;
  PutScriptFailure(error, std::strerror(error.code), [&](std::string_view part) { line += part; });
  return line;
}

void ReportScriptFailure(const FileError& error) {
  // Put together on the stack, and written at once.
  char line[256];
  std::size_t length = 0;
  PutScriptFailure(error, std::strerror(error.code), [&](std::string_view part) {
    // One byte stays free for the line end: with 250 bytes in place, a part of 20 gives 5, later
    // parts give none, and the line end lands at index 255.
    const std::size_t taken = std::min(part.size(), sizeof line - 1 - length);
    std::memcpy(line + length, part.data(), taken);
    length += taken;
  });
  line[length++] = '\n';
  std::fwrite(line, 1, length, stderr);
}

std::string ScriptModeWarning(int error) {
  return "vortelin: warning: " + std::string(kScriptFileName) + " does not keep the old file's permissions: " +
         std::strerror(error);
}

}  // namespace vortelin
