#pragma once
// vortelin-check: how vortelin reads a configuration file, what each
// action's script then holds, and warnings about what is not read as meant.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/file.hh"

namespace vortelin {

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckWarnings = 1;
// The file cannot be read, a usage error, or keys that end in no script.
inline constexpr int kCheckFailed = 2;

// Runs one command line (`args` without the program name); relative file
// names are taken from `base`. Returns the exit status.
int RunCheckTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                 const Directory& base, std::string_view version);

}  // namespace vortelin
