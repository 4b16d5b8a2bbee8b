#pragma once
// The standard descriptors of a POSIX program, and the terminal behind them;
// and the listing of a folder open on a descriptor.

#include <dirent.h>

namespace vortelin {

// Opens /dev/null in place of a closed standard descriptor: one left
// closed would go to the next file opened, and what is written to standard
// output or error would go into that file.
void KeepStandardDescriptorsOpen();

// The process's controlling terminal, opened afresh and close-on-exec
// (the caller closes it), or -1 when it has none (ENXIO), or it cannot be
// opened.
int OpenControllingTerminal();

// The entries of the folder open on `fd`, through a copy of it, so that
// closedir leaves `fd` open; null when it cannot be had.
DIR* OpenListing(int fd);

}  // namespace vortelin
