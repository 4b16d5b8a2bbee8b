#pragma once
// The lines that follow the version line in each program's --version, one
// wording for all three.

namespace vortelin {

inline constexpr char kCopyrightLines[] =
    "Copyright 2026 the vortelin developers\n"
    "MIT licence: free to use, copy, change and share; see LICENSE.\n";

}  // namespace vortelin
