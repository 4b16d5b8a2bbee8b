#pragma once
// How a run of the menu ends, as the calling batch file's ERRORLEVEL.

namespace vortelin {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitScriptNotWritten = 1;
inline constexpr int kExitInterrupted = 150;

}  // namespace vortelin
