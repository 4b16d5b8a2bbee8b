#pragma once
// The parts of vortelin's --help that differ by system: what it runs on
// and who runs the script, what becomes of an old VESK.BAT, what stops a
// run, where the documentation is. One source per platform
// (posix_usage_text.cc, windows_usage_text.cc), which the build picks.

#include <string_view>

namespace vortelin {

struct UsageText {
  std::string_view opening;  // the usage line and what vortelin does, to "folder:\n\n"
  std::string_view script;   // VESK.BAT's row of the table of files
  std::string_view ending;   // the exit statuses and the documentation
};

extern const UsageText kHostUsage;

}  // namespace vortelin
