#pragma once
// vortelin-colours: turns a colour picture into VORTELIN.SCR and back.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.hh"

namespace vortelin {

inline constexpr int kToolOk = 0;
inline constexpr int kToolFailed = 1;
inline constexpr int kToolUsage = 2;

// Runs one command line (`args` without the program name). Relative file
// names are taken from `base`. Returns the exit status.
int RunColoursTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const Directory& base, std::string_view version);

}  // namespace vortelin
