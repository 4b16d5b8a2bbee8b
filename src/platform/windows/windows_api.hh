#pragma once
// windows.h as every Windows source here takes it: without the min and max
// macros, and without the parts nothing uses.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vortelin {

// The errno value the C runtime would give for a failure of the Windows
// API, for the failures a create, a rename or a write can have.
int ErrnoFromWindows(DWORD error);

}  // namespace vortelin
